// SPDX-License-Identifier: GPL-3.0-or-later
// Chain transforms on a long chain of real speech: the demo chain "numbers" repeated to
// about 10,000 frames (250 s), which is near the longest chain 65,536 bytes hold.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "chain/chain_codec.h"
#include "chain/chain_file_io.h"
#include "transform/chain_transforms.h"
#include "transform/clip_check.h"

namespace {

// Times speed, pitch, clip check and gain search on one long chain of speech. The chain is read
// from a file into the shared chain_buffer, parsed, and repeated until it is long enough; the
// static keeps the result, so this happens on the first call only. The benchmarks fetch it before
// their timed loops and share it by const reference, so each works on the same frames.
const std::vector<LpcFrame>& long_speech() {
    static std::vector<LpcFrame> frames = [] {
        int count = 0;
        int64_t size = 0;
        char reason[FILE_REASON_SIZE];
        std::string path = std::string(BRANTHOLM_LPC) + "/numbers.lpc";
        if (!chain_file_read(path.c_str(), chain_buffer.bytes, CHAIN_CAPACITY, &count, &size, reason)) std::abort();
        // chain_parse_all is given only the chip, so the length must be set here before it is
        // called.
        chain_buffer.chain_length = count;
        std::strcpy(chain_path, "bench.lpc");
        chain_parse_all(ChipId::tms5220);
        // Whole copies are appended until there are at least 10,000 frames, so the end may lie
        // past that: a chain of 300 frames would be repeated 34 times, to 10,200.
        std::vector<LpcFrame> one = chain_frames(), all;
        while (all.size() < 10000) all.insert(all.end(), one.begin(), one.end());
        return all;
    }();
    return frames;
}

void BM_SpeedHalf(benchmark::State& state) {
    const std::vector<LpcFrame>& in = long_speech();
    for (auto _ : state) {
        // Made anew in each pass because transform_speed takes the range by pointer to non-const
        // and may change it.
        FrameRange range = whole_chain(in);
        benchmark::DoNotOptimize(transform_speed(in, 0.5, &range, ChipId::tms5220));
    }
    // Items are input frames, so the reported rate is frames per second.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_SpeedHalf)->Unit(benchmark::kMillisecond);

void BM_PitchOctave(benchmark::State& state) {
    const std::vector<LpcFrame>& in = long_speech();
    for (auto _ : state) benchmark::DoNotOptimize(transform_pitch(in, 12, whole_chain(in), ChipId::tms5220));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_PitchOctave)->Unit(benchmark::kMillisecond);

// The clip check of one gain: four renderings of 250 s of speech when nothing clips.
void BM_ClipCheck(benchmark::State& state) {
    const std::vector<LpcFrame>& in = long_speech();
    // The gain is lowered outside the loop, so its cost is not part of the check's time.
    std::vector<LpcFrame> quiet = transform_gain(in, -4, whole_chain(in));
    for (auto _ : state) benchmark::DoNotOptimize(frames_clip(quiet, whole_chain(quiet), ChipId::tms5220));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * quiet.size()));
}
BENCHMARK(BM_ClipCheck)->Unit(benchmark::kMillisecond);

void BM_LoudestGain(benchmark::State& state) {
    const std::vector<LpcFrame>& in = long_speech();
    for (auto _ : state) benchmark::DoNotOptimize(loudest_gain(in, whole_chain(in), ChipId::tms5220));
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_LoudestGain)->Unit(benchmark::kMillisecond);

}  // namespace
