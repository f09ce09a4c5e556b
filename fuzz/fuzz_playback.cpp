// SPDX-License-Identifier: GPL-3.0-or-later
// Chain bytes -> the playback driver and synthesizer: one 200-sample buffer per frame up to
// the stop code and one for the stop frame; the sanitizers watch every sample's arithmetic.
#include <vector>

#include "fuzz/fuzz_chain.h"
#include "fuzz/fuzz_check.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte picks the volume; the rest is the chain.
    volume_level = data[0] % 5;
    fuzz_load_chain(data + 1, size - 1);
    chain_parse_all(ChipId::tms5220);
    const int count = frame_table.frame_count;
    static std::vector<uint8_t> samples;
    render_chain(samples, ChipId::tms5220);
    FUZZ_CHECK(samples.size() % FRAME_SAMPLES == 0);
    // The parser stops at 65,536 frames, playback only at the stop code.
    if (count < CHAIN_CAPACITY) FUZZ_CHECK(samples.size() == static_cast<size_t>(count + 1) * FRAME_SAMPLES);
    if (volume_level == 0)
        for (uint8_t s : samples) FUZZ_CHECK(s == 128);
    for (uint8_t s : samples) FUZZ_CHECK(s >= 128 - 120 && s <= 128 + 120);
    return 0;
}
