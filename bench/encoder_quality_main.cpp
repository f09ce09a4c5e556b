// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's quality through every playback model: each utterance of the benchmark's
// set (bench/encoder_quality.h) is encoded for each target given on the command line
// (default: all), and the chain is measured through the brantholm, chip and talkie models
// on tms5220: STOI and mean spectral distance (dB), and the samples that clip or wrap
// there, and the encoding's speed (times real time).
//
// Then, when Debian's pocketsphinx-testdata is installed, the human voices: each recording
// encoded for the chip (tms5220), for the chip (tms5200) and for the player, each chain
// heard where it was made for: STOI, spectral distance, clipped share, wrapped samples,
// bytes per second of speech (the speaking frames' duration) and speed; held-out
// recordings are marked *. And whispers made of some of them: the share of their speaking
// frames that came out unvoiced.
// Usage: encoder_quality [--threads N] [--human | --synthetic] [brantholm|chip|talkie ...]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/encoder_quality.h"
#include "chain/chain_format.h"
#include "encoder/speech_encoder.h"

namespace {

// Encodes speech and prints tables of how close the result stays to the input. main loads the
// recordings and hands them to run_human, which has human_cell encode each one per row of
// HUMAN_TARGETS and measure it on that row's model only. Then run takes the synthetic set once per
// target, encoding each utterance a single time and measuring the same frames on all three MODELS.
// Both add up per-utterance figures and divide at the end. The order of MODELS is the column
// order: print_row and the arrays in Sum use 0, 1 and 2 as positions in it.
const PlaybackModel MODELS[] = {PlaybackModel::brantholm, PlaybackModel::chip, PlaybackModel::talkie};

void print_header(const char* title) {
    std::printf("\n== %s\n%-16s |%6s %6s %6s |%6s %6s %6s %5s |%6s %6s %5s %5s | %6s\n", title, "utterance", "STOI",
                "LSD", "clip", "STOI", "LSD", "clip%", "wrap", "STOI", "LSD", "wrap", "ovf", "x-rt");
    std::printf("%-16s |%20s |%27s |%25s |\n", "", "brantholm", "chip", "talkie");
}

// Running totals of one table, indexed like MODELS. audio is the speech length and seconds the
// encoding time, both in seconds.
struct Sum {
    double stoi[3] = {}, lsd[3] = {};
    int64_t clipped[3] = {}, wrapped[3] = {}, overflowed[3] = {}, samples[3] = {};
    double audio = 0, seconds = 0;
};

// q points to three entries in MODELS order. Clipping is a plain count for the first model and a
// percentage of the samples played for the second, 0 when none were played. The final row passes
// through here too, so its percentage comes from summed counts and long utterances weigh more.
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
        // Only encode_speech is timed; the measurements below cost time of their own and must stay
        // outside.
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
        // Times real time: 16000 samples are 2 s, and encoding them in 0.1 s prints 20.
        print_row(u.name.c_str(), q, audio / took);
    }
    // main returns before calling run with an empty set, so n is at least 1.
    const double n = static_cast<double>(set.size());
    ModelQuality mean[3];
    for (int m = 0; m < 3; m++) {
        mean[m].stoi = sum.stoi[m] / n;
        mean[m].lsd = sum.lsd[m] / n;
        // The counts stay totals; only STOI and LSD are averaged.
        mean[m].clipped = sum.clipped[m];
        mean[m].wrapped = sum.wrapped[m];
        mean[m].overflowed = sum.overflowed[m];
        mean[m].samples = sum.samples[m];
    }
    // Total audio over total time, not the mean of the rows' speeds: 10 s encoded in 1 s and 10 s
    // in 4 s give 20 / 5 = 4, where averaging 10 and 2.5 would give 6.25.
    print_row("mean / total", mean, sum.audio / sum.seconds);
}

// A column group of the human table: what to encode for and the model to listen through, kept
// together so that a chain is heard where it was made for.
struct HumanTarget {
    const char* title;
    EncoderTarget target;
    ChipId chip;
    PlaybackModel model;
};

// The whisper table uses row 0 and its heading names tms5220, so that row has to stay first.
const HumanTarget HUMAN_TARGETS[] = {
    {"chip tms5220", EncoderTarget::chip, ChipId::tms5220, PlaybackModel::chip},
    {"chip tms5200", EncoderTarget::chip, ChipId::tms5200, PlaybackModel::chip},
    {"talkie", EncoderTarget::talkie, ChipId::tms5220, PlaybackModel::talkie},
};
// Must equal the number of rows above: the titles loop over the array itself, while the cells,
// sums and column headings loop to this count.
constexpr int HUMAN_TARGET_COUNT = 3;

// Holds either one recording's figures or, in run_human, the sum over many, which print divides by
// their number.
struct HumanCell {
    ModelQuality q;
    double bytes_per_second = 0, speed = 0;
    double voiced = 0;  // share of the speaking frames voiced
};

// Encodes one recording for one target and measures it. Unlike in run, the time also covers
// frames_to_chain, which turns the frames into the bytes whose length is reported.
HumanCell human_cell(const std::vector<float>& samples, const HumanTarget& t, int threads) {
    EncoderOptions options(t.chip);
    options.target = t.target;
    options.threads = threads;
    auto t0 = std::chrono::steady_clock::now();
    std::vector<LpcFrame> frames = encode_speech(samples, options);
    std::string error;
    frames_to_chain(frames, error, target_chip(t.target, t.chip));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    HumanCell c;
    // The length comes from the global chain_buffer, so it is read right after frames_to_chain and
    // before anything else can build a chain there.
    const int64_t bytes = chain_buffer.chain_length;
    int speaking = 0, voiced = 0;
    // Energies 1 to 14 speak; 0 is silence and 15 the stop code, and neither counts. A pitch of 0
    // marks an unvoiced frame.
    for (const LpcFrame& f : frames)
        if (f.energy >= 1 && f.energy <= 14) {
            speaking++;
            voiced += f.pitch != 0;
        }
    // A frame lasts 25 ms, so 40 speaking frames are 1 s and a chain of 200 bytes gives 200 B/s.
    // The bytes are those of the whole chain, silences included. Without a speaking frame both
    // rates are 0.
    c.bytes_per_second = speaking ? static_cast<double>(bytes) / (speaking * 0.025) : 0.0;
    c.voiced = speaking ? static_cast<double>(voiced) / speaking : 0.0;
    c.speed = static_cast<double>(samples.size()) / 8000.0 / took;
    c.q = measure_on_model(samples, frames, t.model, t.chip);
    return c;
}

void run_human(const std::vector<TestUtterance>& set, const std::vector<TestUtterance>& whispers, int threads) {
    std::printf("\n== human voices, each chain heard where it was made for (* held out of the tuning)\n%-14s", "recording");
    for (const HumanTarget& t : HUMAN_TARGETS) std::printf("| %-43s", t.title);
    std::printf("\n%-14s", "");
    for (int i = 0; i < HUMAN_TARGET_COUNT; i++) std::printf("|%6s %5s %5s %5s %4s %4s %4s %4s ", "STOI", "LSD", "LSDf", "clip%", "wrap", "B/s", "vo%", "x-rt");
    std::printf("\n");
    HumanCell sum[HUMAN_TARGET_COUNT], held[HUMAN_TARGET_COUNT];
    double audio = 0, seconds[HUMAN_TARGET_COUNT] = {};
    int held_count = 0;
    // Overflows are folded into wrapped and the sum's own overflowed stays 0, so print can add the
    // two for a single cell and for a sum without counting twice. speed is not summed; it is set
    // from the totals before printing.
    auto add = [](HumanCell& s, const HumanCell& c) {
        s.q.stoi += c.q.stoi;
        s.q.lsd += c.q.lsd;
        s.q.spectral_lsd += c.q.spectral_lsd;
        s.q.clipped += c.q.clipped;
        s.q.samples += c.q.samples;
        s.q.wrapped += c.q.wrapped + c.q.overflowed;
        s.bytes_per_second += c.bytes_per_second;
        s.voiced += c.voiced;
    };
    // Divides the summed means by n, but leaves the wrapped count a total, takes the clipped share
    // from the summed counts and prints speed as it stands.
    auto print = [](const HumanCell& c, double n) {
        std::printf("|%6.3f %5.2f %5.2f %5.3f %4lld %4.0f %4.0f %4.0f ", c.q.stoi / n, c.q.lsd / n, c.q.spectral_lsd / n,
                    c.q.samples ? 100.0 * static_cast<double>(c.q.clipped) / static_cast<double>(c.q.samples) : 0.0,
                    static_cast<long long>(c.q.wrapped + c.q.overflowed), c.bytes_per_second / n, 100 * c.voiced / n,
                    c.speed);
    };
    for (const TestUtterance& u : set) {
        std::printf("%-13s%s", u.name.c_str(), u.held_out ? "*" : " ");
        const double length = static_cast<double>(u.samples.size()) / 8000.0;
        audio += length;
        held_count += u.held_out;
        for (int t = 0; t < HUMAN_TARGET_COUNT; t++) {
            HumanCell c = human_cell(u.samples, HUMAN_TARGETS[t], threads);
            // Dividing the length by the speed gives back the encoding time, which human_cell does
            // not return.
            seconds[t] += length / c.speed;
            add(sum[t], c);
            if (u.held_out) add(held[t], c);
            print(c, 1.0);
        }
        std::printf("\n");
    }
    const double n = static_cast<double>(set.size());
    std::printf("%-14s", "mean");
    for (int t = 0; t < HUMAN_TARGET_COUNT; t++) {
        sum[t].speed = audio / seconds[t];
        print(sum[t], n);
    }
    std::printf("\n%-14s", "mean held out");
    for (int t = 0; t < HUMAN_TARGET_COUNT; t++) {
        // Encoding times are kept for the whole set only, so the held-out row repeats the overall
        // speed.
        held[t].speed = sum[t].speed;
        // With nothing held out the sums are all 0, and dividing by 1 prints zeros instead of NaN.
        print(held[t], std::max(held_count, 1));
    }
    std::printf("\n");

    // Whispers: every speaking frame should be unvoiced.
    std::printf("\n== whispered human voices, made for the chip (tms5220)\n%-14s %8s %8s %6s\n", "recording",
                "B/s", "unvoiced", "STOI");
    for (const TestUtterance& u : set) {
        // rfind from position 0 can match only at the start, so this keeps names beginning with
        // libri, and numbers.
        if (u.name.rfind("libri", 0) != 0 && u.name != "numbers") continue;
        std::vector<float> w = whispered(u.samples);
        HumanCell c = human_cell(w, HUMAN_TARGETS[0], threads);
        std::printf("%-13s%s %8.0f %7.1f%% %6.3f\n", u.name.c_str(), u.held_out ? "*" : " ",
                    c.bytes_per_second, 100.0 * (1.0 - c.voiced), c.q.stoi);
    }
    // These are whispers already, so they are encoded as they are.
    for (const TestUtterance& u : whispers) {
        HumanCell c = human_cell(u.samples, HUMAN_TARGETS[0], threads);
        std::printf("%-14s %8.0f %7.1f%% %6.3f\n", u.name.c_str(), c.bytes_per_second, 100.0 * (1.0 - c.voiced),
                    c.q.stoi);
    }
}

}  // namespace

// Returns 2 for an unknown target and 1 when a set could not be made or read.
int main(int argc, char** argv) {
    std::vector<EncoderTarget> targets;
    int threads = 0;
    bool synthetic = true, human = true;
    for (int i = 1; i < argc; i++) {
        if (std::string(argv[i]) == "--threads" && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
            continue;
        }
        // Each flag switches the other set off, so without a flag both run.
        if (std::string(argv[i]) == "--human" || std::string(argv[i]) == "--synthetic") {
            (std::string(argv[i]) == "--human" ? synthetic : human) = false;
            continue;
        }
        EncoderTarget t;
        if (!target_from_name(argv[i], &t)) {
            std::fprintf(stderr, "encoder_quality: unknown target %s (brantholm|chip|talkie)\n", argv[i]);
            return 2;
        }
        // Targets select the synthetic tables only; the human table has its own fixed list.
        targets.push_back(t);
    }
    std::string error;
    // Loaded even with --human, for its whispers. A failure is reported only further down, when
    // the synthetic tables are wanted, so the human voices can run without this set.
    std::vector<TestUtterance> set = load_test_set(BRANTHOLM_BENCH_DATA, error);
    if (human) {
        std::string human_error;
        std::vector<TestUtterance> voices = load_human_set(human_error);
        if (!human_error.empty()) {
            std::fprintf(stderr, "encoder_quality: %s\n", human_error.c_str());
            return 1;
        }
        // The synthetic set's whispers join the whispers made of the human voices.
        std::vector<TestUtterance> whispers;
        for (const TestUtterance& u : set)
            if (u.name.find("whisper") != std::string::npos) whispers.push_back(u);
        if (voices.empty()) std::printf("(no human voices: install pocketsphinx-testdata)\n");
        else run_human(voices, whispers, threads);
    }
    if (!synthetic) return 0;
    if (set.empty()) {
        std::fprintf(stderr, "encoder_quality: %s\n", error.c_str());
        return 1;
    }
    if (targets.empty()) targets = {EncoderTarget::brantholm, EncoderTarget::chip, EncoderTarget::talkie};
    for (EncoderTarget t : targets) {
        EncoderOptions options(ChipId::tms5220);
        options.target = t;
        options.threads = threads;
        // The temporary string lives until run returns, so the title pointer stays valid
        // throughout.
        run(set, (std::string("target ") + target_name(t)).c_str(), options);
    }
    return 0;
}
