// SPDX-License-Identifier: GPL-3.0-or-later
// Analysis of a full 64 KB chain of voiced frames: samples and tracks, the spectrogram,
// the drawing reductions, and the update after a one-frame edit.
#include <benchmark/benchmark.h>

#include "analysis/chain_analysis.h"
#include "bench/bench_chains.h"
#include "chain/chain_codec.h"
#include "chain/frame_table.h"

namespace {

void BM_SamplesAndTracks64K(benchmark::State& state) {
    make_voiced_chain(FULL_CHAIN_VOICED_FRAMES, ChipId::tms5220);
    ChainSound sound;
    for (auto _ : state) {
        analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, ANALYSIS_VOLUME, sound, ChipId::tms5220);
        benchmark::DoNotOptimize(sound.samples.data());
    }
    state.counters["frames"] = static_cast<double>(sound.frames.size());
}

void BM_Spectrogram64K(benchmark::State& state) {
    make_voiced_chain(FULL_CHAIN_VOICED_FRAMES, ChipId::tms5220);
    ChainSound sound;
    analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, ANALYSIS_VOLUME, sound, ChipId::tms5220);
    Spectrogram s;
    for (auto _ : state) {
        compute_spectrogram_u8(sound.samples.data(), static_cast<int64_t>(sound.samples.size()), 8000,
                               CHAIN_SPECTRUM_HOP, s);
        benchmark::DoNotOptimize(s.cells.data());
    }
    state.counters["columns"] = s.columns;
}

// Everything the view needs, from the bytes.
void BM_WholeAnalysis64K(benchmark::State& state) {
    make_voiced_chain(FULL_CHAIN_VOICED_FRAMES, ChipId::tms5220);
    ChainAnalysis a;
    for (auto _ : state) {
        analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, ANALYSIS_VOLUME, a.sound, ChipId::tms5220);
        analyse_derived(a);
        benchmark::DoNotOptimize(a.spectrum.levels.data());
    }
}

// One frame in the middle changes: new samples from the frame on (window thread), then on
// the worker a copy of the analysis shown and only the changed columns recomputed, as the
// editor does.
void BM_OneFrameEditUpdate64K(benchmark::State& state) {
    make_voiced_chain(FULL_CHAIN_VOICED_FRAMES, ChipId::tms5220);
    ChainAnalysis a;
    analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, ANALYSIS_VOLUME, a.sound, ChipId::tms5220);
    analyse_derived(a);
    int middle = FULL_CHAIN_VOICED_FRAMES / 2;
    std::vector<uint8_t> old;
    int step = 0;
    for (auto _ : state) {
        state.PauseTiming();
        lpc_frame = LpcFrame{};
        lpc_frame.energy = 9;
        lpc_frame.pitch = 30;
        for (int k = 1; k <= 10; k++) lpc_frame.k[k] = (step + k) % (K_MAX[k] + 1);
        frame_format_row(middle);
        chain_encode_all(ChipId::tms5220);
        step++;
        state.ResumeTiming();
        ChainSound sound;
        analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, ANALYSIS_VOLUME, sound, ChipId::tms5220,
                      &a.sound);
        ChainAnalysis next = a;
        old = std::move(next.sound.samples);
        next.sound = std::move(sound);
        benchmark::DoNotOptimize(update_derived(next, old));
        state.PauseTiming();
        a = std::move(next);
        state.ResumeTiming();
    }
}

}  // namespace

BENCHMARK(BM_SamplesAndTracks64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spectrogram64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WholeAnalysis64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneFrameEditUpdate64K)->Unit(benchmark::kMillisecond);
