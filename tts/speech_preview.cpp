// SPDX-License-Identifier: GPL-3.0-or-later
#include "tts/speech_preview.h"

std::vector<uint8_t> speech_to_u8(const std::vector<short>& samples) {
    std::vector<uint8_t> out(samples.size());
    // The full range fits a byte: -32768 gives 0, 0 gives 128, 32767 gives 255.
    for (size_t i = 0; i < samples.size(); i++) out[i] = static_cast<uint8_t>((samples[i] >> 8) + 128);
    return out;
}
