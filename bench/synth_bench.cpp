// Rendering a full 64 KB chain of voiced frames through the whole playback driver.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"

namespace {

void BM_RenderVoicedChain64K(benchmark::State& state) {
    std::strcpy(chain_path, "bench.lpc");
    int n = CHAIN_FRAME_BITS_MAX / 50;
    for (int i = 0; i < n; i++) {
        lpc_frame = LpcFrame{};
        lpc_frame.energy = 1 + i % 14;
        lpc_frame.pitch = 1 + i % 63;
        for (int k = 1; k <= 10; k++) lpc_frame.k[k] = (i * 7 + k) % (K_MAX[k] + 1);
        frame_format_row(i);
    }
    frame_table.frame_count = n;
    chain_encode_all();
    std::vector<uint8_t> samples;
    for (auto _ : state) {
        render_chain(samples);
        benchmark::DoNotOptimize(samples.data());
    }
    double seconds_of_sound = static_cast<double>(samples.size()) / 8000.0;
    state.counters["frames"] = static_cast<double>(samples.size() / FRAME_SAMPLES);
    state.counters["sound_s"] = seconds_of_sound;
    state.counters["realtime_x"] =
        benchmark::Counter(seconds_of_sound * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_RenderVoicedChain64K)->Unit(benchmark::kMillisecond);
