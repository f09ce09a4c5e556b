// Parse and encode of full 64 KB chains.
#include <benchmark/benchmark.h>

#include <cstring>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"

namespace {

// A 65,536-byte chain of voiced frames (50 bits each), built through the encoder.
void make_voiced_chain() {
    std::strcpy(chain_path, "bench.lpc");
    int n = CHAIN_FRAME_BITS_MAX / 50;
    for (int i = 0; i < n; i++) {
        lpc_frame = LpcFrame{};
        lpc_frame.energy = 1 + i % 14;
        lpc_frame.pitch = 1 + i % 63;
        for (int k = 1; k <= 10; k++) lpc_frame.k[k] = (i + k) % (K_MAX[k] + 1);
        frame_format_row(i);
    }
    frame_table.frame_count = n;
    chain_encode_all();
    // No stop code: the last frame runs into the buffer's end.
    std::memset(chain_buffer.bytes + chain_buffer.chain_length, 0x5a,
                CHAIN_CAPACITY - chain_buffer.chain_length);
    chain_buffer.chain_length = CHAIN_CAPACITY;
}

void make_silence_chain() {
    std::strcpy(chain_path, "bench.lpc");
    std::memset(chain_buffer.bytes, 0, CHAIN_CAPACITY);
    chain_buffer.chain_length = CHAIN_CAPACITY;
}

void run_both_directions(benchmark::State& state) {
    for (auto _ : state) {
        chain_parse_all();
        int dropped = chain_encode_all();
        benchmark::DoNotOptimize(dropped);
        // Restore the full input for the next round.
        state.PauseTiming();
        chain_buffer.chain_length = CHAIN_CAPACITY;
        state.ResumeTiming();
    }
    state.counters["frames"] = frame_table.frame_count;
}

void BM_VoicedChain64K_ParseEncode(benchmark::State& state) {
    make_voiced_chain();
    run_both_directions(state);
}

void BM_SilenceChain64K_ParseEncode(benchmark::State& state) {
    make_silence_chain();
    run_both_directions(state);
}

void BM_VoicedChain64K_Parse(benchmark::State& state) {
    make_voiced_chain();
    for (auto _ : state) chain_parse_all();
}

}  // namespace

BENCHMARK(BM_VoicedChain64K_ParseEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SilenceChain64K_ParseEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VoicedChain64K_Parse)->Unit(benchmark::kMillisecond);
