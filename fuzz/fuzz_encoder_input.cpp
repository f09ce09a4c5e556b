// SPDX-License-Identifier: GPL-3.0-or-later
// Any bytes as an audio file -> the encoder: a clear error, or a valid chain.
#include <string>
#include <vector>

#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "encoder/speech_encoder.h"
#include "recording/speech_input.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<float> samples;
    std::string error;
    if (!read_speech_memory(data, size, samples, error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    for (float s : samples) FUZZ_CHECK(s >= -1.0f && s <= 1.0f);
    // Ten seconds are plenty to reach every path, and keep each run short.
    if (samples.size() > 80000) samples.resize(80000);
    EncodeStats stats;
    std::vector<LpcFrame> frames = encode_speech(samples, EncoderOptions(ChipId::tms5220), &stats);
    FUZZ_CHECK(frames.size() == (samples.size() + 199) / 200);
    for (const LpcFrame& f : frames) {
        FUZZ_CHECK(f.energy >= 0 && f.energy <= 14);
        FUZZ_CHECK(f.repeat == 0 || f.repeat == 1);
        FUZZ_CHECK(f.pitch >= 0 && f.pitch <= 63);
        for (int k = 1; k <= 10; k++) FUZZ_CHECK(f.k[k] >= 0 && f.k[k] <= K_MAX[k]);
    }
    if (frames_to_chain(frames, error, ChipId::tms5220)) {
        chain_parse_all(ChipId::tms5220);
        FUZZ_CHECK(static_cast<size_t>(frame_table.frame_count) == frames.size());
    } else {
        FUZZ_CHECK(!error.empty());
    }
    return 0;
}
