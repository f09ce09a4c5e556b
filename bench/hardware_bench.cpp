// Rendering a full 64 KB chain of voiced frames through the chip model, per chip.
#include <benchmark/benchmark.h>

#include "bench/bench_chains.h"
#include "chain/chain_format.h"
#include "hardware/chip_voice.h"

namespace {

// The argument is the ChipId.
void BM_ChipRender64K(benchmark::State& state) {
    const auto chip = static_cast<ChipId>(state.range(0));
    make_voiced_chain(FULL_CHAIN_VOICED_FRAMES, chip);
    size_t samples = 0;
    for (auto _ : state) {
        ModelRender r = chip_render(chip, chain_buffer.bytes, chain_buffer.chain_length, 4);
        samples = r.samples.size();
        benchmark::DoNotOptimize(r.samples.data());
    }
    state.SetLabel(chip_name(chip));
    double seconds_of_sound = static_cast<double>(samples) / 8000.0;
    state.counters["bytes"] = static_cast<double>(chain_buffer.chain_length);
    state.counters["sound_s"] = seconds_of_sound;
    state.counters["realtime_x"] =
        benchmark::Counter(seconds_of_sound * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ChipRender64K)->DenseRange(0, CHIP_COUNT - 1)->Unit(benchmark::kMillisecond);
