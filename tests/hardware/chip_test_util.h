// SPDX-License-Identifier: GPL-3.0-or-later
// Chains and renders for the chip model's tests.
#pragma once

#include <cstdint>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "hardware/chip_voice.h"
#include "tests/support/lpc_frames.h"

// Packs fields in the chain's bit order (bit 0 of each byte first, fields MSB first).
struct ChainBits {
    std::vector<uint8_t> bytes;
    int64_t bits = 0;
    void put(int value, int n) {
        for (int i = n - 1; i >= 0; i--, bits++) {
            if ((bits & 7) == 0) bytes.push_back(0);
            bytes.back() = static_cast<uint8_t>(bytes.back() | (((value >> i) & 1) << (bits & 7)));
        }
    }
    // The fields the chip reads for `f` on a chip with `pitch_bits`-bit pitch.
    void put_frame(const LpcFrame& f, int pitch_bits = 6) {
        put(f.energy, 4);
        if (f.energy == 0 || f.energy == 15) return;
        put(f.repeat, 1);
        put(f.pitch, pitch_bits);
        int k_count = f.repeat ? 0 : f.pitch == 0 ? 4 : 10;
        for (int i = 1; i <= k_count; i++) put(f.k[i], K_BITS[i]);
    }
};

// The DAC codes of a render (volume 4: sample - 128).
inline std::vector<int> dac_codes(const ModelRender& r) {
    std::vector<int> d;
    for (uint8_t s : r.samples) d.push_back(int(s) - 128);
    return d;
}

inline ModelRender render_bytes(ChipId chip, const std::vector<uint8_t>& bytes) {
    return chip_render(chip, bytes.data(), static_cast<int64_t>(bytes.size()), 4);
}

// Plays `frames` through the frame-level steps (lead-in, then each frame; a stop frame
// ends speech) and returns the wrapped outputs y, every sample.
inline std::vector<int16_t> play_frames(ChipId chip, const std::vector<LpcFrame>& frames,
                                        std::vector<FrameMarks>* marks = nullptr) {
    ChipVoice v;
    chip_voice_start(v, chip);
    std::vector<int16_t> y(CHIP_LEAD_IN_SAMPLES + CHIP_FRAME_SAMPLES * frames.size());
    size_t n = static_cast<size_t>(chip_voice_lead_in(v, ChipOutput{y.data(), nullptr, nullptr}));
    for (const LpcFrame& f : frames) {
        FrameMarks m;
        n += static_cast<size_t>(chip_voice_frame(v, f, ChipOutput{y.data() + n, nullptr, &m}));
        if (marks) marks->push_back(m);
    }
    y.resize(n);
    return y;
}
