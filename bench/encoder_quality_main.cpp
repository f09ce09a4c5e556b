// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's quality through every playback model: each utterance of the benchmark's
// set (bench/encoder_quality.h) is encoded for each target given on the command line
// (default: all), and the chain is measured through the brantholm, chip and talkie models
// on tms5220: STOI and mean spectral distance (dB), and the samples that clip or wrap
// there, and the encoding's speed (times real time).
// Usage: encoder_quality [--threads N] [brantholm|chip|talkie ...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/encoder_quality.h"
#include "encoder/speech_encoder.h"

namespace {

const PlaybackModel MODELS[] = {PlaybackModel::brantholm, PlaybackModel::chip, PlaybackModel::talkie};

void print_header(const char* title) {
    std::printf("\n== %s\n%-16s |%6s %6s %6s |%6s %6s %6s %5s |%6s %6s %5s %5s | %6s\n", title, "utterance", "STOI",
                "LSD", "clip", "STOI", "LSD", "clip%", "wrap", "STOI", "LSD", "wrap", "ovf", "x-rt");
    std::printf("%-16s |%20s |%27s |%25s |\n", "", "brantholm", "chip", "talkie");
}

struct Sum {
    double stoi[3] = {}, lsd[3] = {};
    int64_t clipped[3] = {}, wrapped[3] = {}, overflowed[3] = {}, samples[3] = {};
    double audio = 0, seconds = 0;
};

void print_row(const char* name, const ModelQuality* q, double speed) {
    std::printf("%-16s |%6.3f %6.2f %6lld |%6.3f %6.2f %6.3f %5lld |%6.3f %6.2f %5lld %5lld | %6.0f\n", name, q[0].stoi,
                q[0].lsd, static_cast<long long>(q[0].clipped), q[1].stoi, q[1].lsd,
                q[1].samples ? 100.0 * static_cast<double>(q[1].clipped) / static_cast<double>(q[1].samples) : 0.0,
                static_cast<long long>(q[1].wrapped), q[2].stoi, q[2].lsd, static_cast<long long>(q[2].wrapped),
                static_cast<long long>(q[2].overflowed), speed);
}

void run(const std::vector<TestUtterance>& set, const char* title, const EncoderOptions& options) {
    print_header(title);
    Sum sum;
    for (const TestUtterance& u : set) {
        auto t0 = std::chrono::steady_clock::now();
        std::vector<LpcFrame> frames = encode_speech(u.samples, options);
        double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        double audio = static_cast<double>(u.samples.size()) / 8000.0;
        sum.audio += audio;
        sum.seconds += took;
        ModelQuality q[3];
        for (int m = 0; m < 3; m++) {
            q[m] = measure_on_model(u.samples, frames, MODELS[m]);
            sum.stoi[m] += q[m].stoi;
            sum.lsd[m] += q[m].lsd;
            sum.clipped[m] += q[m].clipped;
            sum.wrapped[m] += q[m].wrapped;
            sum.overflowed[m] += q[m].overflowed;
            sum.samples[m] += q[m].samples;
        }
        print_row(u.name.c_str(), q, audio / took);
    }
    const double n = static_cast<double>(set.size());
    ModelQuality mean[3];
    for (int m = 0; m < 3; m++) {
        mean[m].stoi = sum.stoi[m] / n;
        mean[m].lsd = sum.lsd[m] / n;
        mean[m].clipped = sum.clipped[m];
        mean[m].wrapped = sum.wrapped[m];
        mean[m].overflowed = sum.overflowed[m];
        mean[m].samples = sum.samples[m];
    }
    print_row("mean / total", mean, sum.audio / sum.seconds);
}

}  // namespace

int main(int argc, char** argv) {
    std::string error;
    std::vector<TestUtterance> set = load_test_set(BRANTHOLM_BENCH_DATA, error);
    if (set.empty()) {
        std::fprintf(stderr, "encoder_quality: %s\n", error.c_str());
        return 1;
    }
    std::vector<EncoderTarget> targets;
    int threads = 0;
    for (int i = 1; i < argc; i++) {
        if (std::string(argv[i]) == "--threads" && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
            continue;
        }
        EncoderTarget t;
        if (!target_from_name(argv[i], &t)) {
            std::fprintf(stderr, "encoder_quality: unknown target %s (brantholm|chip|talkie)\n", argv[i]);
            return 2;
        }
        targets.push_back(t);
    }
    if (targets.empty()) targets = {EncoderTarget::brantholm, EncoderTarget::chip, EncoderTarget::talkie};
    for (EncoderTarget t : targets) {
        EncoderOptions options(ChipId::tms5220);
        options.target = t;
        options.threads = threads;
        run(set, (std::string("target ") + target_name(t)).c_str(), options);
    }
    return 0;
}
