// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering a full 64 KB chain of voiced frames through the whole playback driver.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "bench/bench_chains.h"
#include "chain/frame_table.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"

namespace {

// Measures how fast render_chain turns a chain of FULL_CHAIN_VOICED_FRAMES voiced frames into
// samples, for the tms5220 and then for each chip index registered at the end. The chain is not an
// argument of render_chain, so make_voiced_chain has to run first, with the same chip. It runs
// outside the timed loop, and the counters are worked out from the samples of the last render.
void BM_RenderVoicedChain64K(benchmark::State& state) {
    make_voiced_chain(FULL_CHAIN_VOICED_FRAMES, ChipId::tms5220);
    std::vector<uint8_t> samples;
    for (auto _ : state) {
        render_chain(samples, ChipId::tms5220);
        benchmark::DoNotOptimize(samples.data());
    }
    double seconds_of_sound = static_cast<double>(samples.size()) / 8000.0;
    state.counters["frames"] = static_cast<double>(samples.size() / FRAME_SAMPLES);
    state.counters["sound_s"] = seconds_of_sound;
    state.counters["realtime_x"] =
        benchmark::Counter(seconds_of_sound * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The same frames through each chip's layout and tables; the argument is the ChipId.
void BM_RenderVoicedChainByChip(benchmark::State& state) {
    // The benchmark argument is a position in CHIP_ORDER, which gives the ChipId.
    const ChipId chip = CHIP_ORDER[state.range(0)];
    make_voiced_chain(FULL_CHAIN_VOICED_FRAMES, chip);
    std::vector<uint8_t> samples;
    for (auto _ : state) {
        render_chain(samples, chip);
        benchmark::DoNotOptimize(samples.data());
    }
    state.SetLabel(chip_name(chip));
    double seconds_of_sound = static_cast<double>(samples.size()) / 8000.0;
    state.counters["frames"] = static_cast<double>(samples.size() / FRAME_SAMPLES);
    // As a rate, the total is divided by the measured time: 10 renders of 200 s of sound in 4 s
    // give 500.
    state.counters["realtime_x"] =
        benchmark::Counter(seconds_of_sound * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_RenderVoicedChain64K)->Unit(benchmark::kMillisecond);
// DenseRange includes both ends, hence CHIP_COUNT - 1.
BENCHMARK(BM_RenderVoicedChainByChip)->DenseRange(0, CHIP_COUNT - 1)->Unit(benchmark::kMillisecond);
