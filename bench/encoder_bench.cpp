// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's speed and quality. Test utterances come from espeak-ng (several voices and
// speeds, a whisper, a quiet recording) and flite (four voices), made into the build folder
// on first use; each is encoded, rendered through the synthesizer exactly as playback
// renders it, aligned to the input (best lag within +-60 ms) and compared with it: the mean
// log-spectral distance (dB) between the 10th-order LPC envelopes of input and output, for
// voiced and unvoiced frames apart and over all, and the short-time objective
// intelligibility (STOI). A table per utterance is printed after the first run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/encoder_quality.h"
#include "chain/chain_format.h"
#include "encoder/speech_encoder.h"
#include "recording/speech_input.h"

namespace {

const std::vector<TestUtterance>& test_set(std::string& error) {
    static std::string load_error;
    static const std::vector<TestUtterance> set = load_test_set(BRANTHOLM_BENCH_DATA, load_error);
    error = load_error;
    return set;
}

void print_table(const std::vector<TestUtterance>& set, const std::vector<UtteranceQuality>& q) {
    std::printf("\n%-18s %6s %9s %9s %9s %6s %5s\n", "utterance", "s", "voiced", "unvoiced", "all", "STOI", "lag");
    double v = 0, u = 0, a = 0, s = 0;
    for (size_t i = 0; i < set.size(); i++) {
        std::printf("%-18s %6.2f %9.2f %9.2f %9.2f %6.3f %5d\n", set[i].name.c_str(), set[i].samples.size() / 8000.0,
                    q[i].voiced_lsd, q[i].unvoiced_lsd, q[i].lsd, q[i].stoi, q[i].lag);
        v += q[i].voiced_lsd;
        u += q[i].unvoiced_lsd;
        a += q[i].lsd;
        s += q[i].stoi;
    }
    double n = static_cast<double>(set.size());
    std::printf("%-18s %6s %9.2f %9.2f %9.2f %6.3f\n\n", "mean", "", v / n, u / n, a / n, s / n);
}

void BM_EncodeUtterances(benchmark::State& state) {
    std::string error;
    const std::vector<TestUtterance>& set = test_set(error);
    if (set.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    EncoderOptions options(ChipId::tms5220);
    options.target = EncoderTarget::brantholm;  // the synthesizer's figures, as before targets
    double seconds = 0;
    for (const auto& u : set) seconds += u.samples.size() / 8000.0;
    for (auto _ : state) {
        for (const auto& u : set) benchmark::DoNotOptimize(encode_speech(u.samples, options));
    }
    std::vector<UtteranceQuality> q;
    double v = 0, un = 0, all = 0, s = 0;
    for (const auto& u : set) {
        q.push_back(measure_utterance(u.samples, encode_speech(u.samples, options)));
        v += q.back().voiced_lsd;
        un += q.back().unvoiced_lsd;
        all += q.back().lsd;
        s += q.back().stoi;
    }
    static bool printed = false;
    if (!printed) print_table(set, q);
    printed = true;
    double n = static_cast<double>(set.size());
    state.counters["realtime_x"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lsd_voiced_dB"] = v / n;
    state.counters["lsd_unvoiced_dB"] = un / n;
    state.counters["lsd_dB"] = all / n;
    state.counters["stoi"] = s / n;
    state.counters["audio_s"] = seconds;
}

// The whole of `brantholm-cli encode` on a 22,050 Hz recording: reading and resampling,
// encoding, and making the chain's bytes, for each target (brantholm, chip, talkie) with
// the machine's cores.
void BM_EncodeRecording22k(benchmark::State& state) {
    EncoderOptions options(ChipId::tms5220);
    options.target = static_cast<EncoderTarget>(state.range(0));
    state.SetLabel(target_name(options.target));
    std::string error;
    const std::vector<TestUtterance>& set = test_set(error);
    if (set.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const TestUtterance& u = set.front();  // espeak-ng writes 22,050 Hz
    double seconds = u.samples.size() / 8000.0;
    for (auto _ : state) {
        std::vector<float> samples;
        if (!read_speech(u.wav, samples, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        std::vector<LpcFrame> frames = encode_speech(samples, options);
        benchmark::DoNotOptimize(frames_to_chain(frames, error, options.chip));
    }
    state.counters["realtime_x"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_EncodeUtterances)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeRecording22k)->DenseRange(0, TARGET_COUNT - 1)->UseRealTime()->Unit(benchmark::kMillisecond);
