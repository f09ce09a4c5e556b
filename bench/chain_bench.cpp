// SPDX-License-Identifier: GPL-3.0-or-later
// Parse and encode of full 64 KB chains.
#include <benchmark/benchmark.h>

#include <cstring>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "bench/bench_chains.h"
#include "chain/frame_table.h"

namespace {

// A 65,536-byte chain of voiced frames without a stop code: the last frame runs into the
// buffer's end.
void make_voiced_chain_64k() {
    make_voiced_chain(FULL_CHAIN_VOICED_FRAMES, ChipId::tms5220);
    std::memset(chain_buffer.bytes + chain_buffer.chain_length, 0x5a, CHAIN_CAPACITY - chain_buffer.chain_length);
    chain_buffer.chain_length = CHAIN_CAPACITY;
}

void make_silence_chain() {
    std::strcpy(chain_path, "bench.lpc");
    std::memset(chain_buffer.bytes, 0, CHAIN_CAPACITY);
    chain_buffer.chain_length = CHAIN_CAPACITY;
}

void run_both_directions(benchmark::State& state) {
    for (auto _ : state) {
        chain_parse_all(ChipId::tms5220);
        int dropped = chain_encode_all(ChipId::tms5220);
        benchmark::DoNotOptimize(dropped);
        // Restore the full input for the next round.
        state.PauseTiming();
        chain_buffer.chain_length = CHAIN_CAPACITY;
        state.ResumeTiming();
    }
    state.counters["frames"] = frame_table.frame_count;
}

void BM_VoicedChain64K_ParseEncode(benchmark::State& state) {
    make_voiced_chain_64k();
    run_both_directions(state);
}

void BM_SilenceChain64K_ParseEncode(benchmark::State& state) {
    make_silence_chain();
    run_both_directions(state);
}

void BM_VoicedChain64K_Parse(benchmark::State& state) {
    make_voiced_chain_64k();
    for (auto _ : state) chain_parse_all(ChipId::tms5220);
}

}  // namespace

BENCHMARK(BM_VoicedChain64K_ParseEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SilenceChain64K_ParseEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoicedChain64K_Parse)->Unit(benchmark::kMillisecond);
