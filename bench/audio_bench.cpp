// SPDX-License-Identifier: GPL-3.0-or-later
// Starting playback: how long Play takes to queue a chain, and how soon the first buffer
// has gone to the device (SDL's disk driver at its real-time pace).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "audio/wave_ring.h"
#include "chain/chain_codec.h"
#include "bench/bench_chains.h"
#include "chain/frame_table.h"
#include "platform/wave_out.h"
#include "synth/playback_driver.h"

namespace {

// Play of a 4,999-frame chain (the ring's 5,000 slots with the stop frame): everything
// is synthesized and queued within the call.
void BM_PlayQueuesAFullRing(benchmark::State& state) {
    wave_out_select(WaveBackend::Headless, HeadlessPace::Manual);
    audio_init();
    make_voiced_chain(4999, ChipId::tms5220);
    for (auto _ : state) {
        play_chain(ChipId::tms5220);
        benchmark::DoNotOptimize(free_slots());
        state.PauseTiming();
        audio_reset();
        state.ResumeTiming();
    }
    waveOutClose(wave_ring.device);
}

// From Play to the first buffer handed back by the device.
void BM_PlayToFirstBufferPlayed(benchmark::State& state) {
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", "/dev/null", 1);
    unsetenv("SDL_DISKAUDIODELAY");  // the driver's own pace: one device buffer at a time
    wave_out_select(WaveBackend::Sdl);
    audio_init();
    if (!wave_ring.device) {
        state.SkipWithError(wave_out_open_error());
        return;
    }
    make_voiced_chain(200, ChipId::tms5220);
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        play_chain(ChipId::tms5220);
        while (wave_ring.buffers_played == 0) std::this_thread::sleep_for(std::chrono::microseconds(100));
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        audio_reset();
    }
    waveOutClose(wave_ring.device);
}

}  // namespace

BENCHMARK(BM_PlayQueuesAFullRing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlayToFirstBufferPlayed)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);
