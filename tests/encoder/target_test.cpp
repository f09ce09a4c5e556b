// SPDX-License-Identifier: GPL-3.0-or-later
// Encoding for a target: the options, the hard no-wrap constraint, the clipping budget,
// threads and the summary line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sndfile.h>

#include "chain/bit_io.h"
#include "encoder/closed_loop.h"
#include "encoder/excitation_fit.h"
#include "encoder/speech_encoder.h"
#include "encoder/target_voice.h"
#include "tests/encoder/encoder_test_util.h"
#include "tests/support/lpc_frames.h"
#include "tests/support/temp_dir.h"

namespace {

// A sharp, low vowel: K1 near its end of the table and a narrow second resonance.
const int LOUD_K[11] = {0, -480, 420, -300, 200, -100, 80, -50, 40, -20, 10};

struct Marks {
    int64_t samples = 0, clipped = 0, wrapped_frames = 0;
};

Marks marks_of(const std::vector<LpcFrame>& frames, EncoderTarget target) {
    Marks m;
    for (const FrameMarks& f : target_marks(frames, target, ChipId::tms5220)) {
        m.clipped += f.clipped;
        m.wrapped_frames += marks_wrap(f);
    }
    m.samples = static_cast<int64_t>(frames.size()) * FRAME_SAMPLES;
    return m;
}

// RMS of the frames as heard on the target (1.0: its full scale).
double heard_rms(const std::vector<LpcFrame>& frames, EncoderTarget target) {
    TargetVoice voice = target_voice(target, ChipId::tms5220);
    float heard[FRAME_SAMPLES];
    double sum = 0;
    for (const LpcFrame& f : frames) {
        target_frame(voice, f, heard, nullptr);
        for (float x : heard) sum += double(x) * x;
    }
    return std::sqrt(sum / (static_cast<double>(frames.size()) * FRAME_SAMPLES));
}

// N when `line` is a count N >= 1 followed by `rest`, else -1.
int counted(const std::string& line, const std::string& rest) {
    size_t digits = 0;
    while (digits < line.size() && line[digits] >= '0' && line[digits] <= '9') digits++;
    if (digits == 0 || line.substr(digits) != rest) return -1;
    int n = std::stoi(line.substr(0, digits));
    return n >= 1 ? n : -1;
}

}  // namespace

TEST(EncoderTarget, NamesDefaultsAndTheTalkieLayout) {
    EXPECT_EQ(EncoderOptions(ChipId::tms5220).target, EncoderTarget::chip);
    EXPECT_LT(EncoderOptions(ChipId::tms5220).allow_clip, 0.0);  // the target's own share
    for (int i = 0; i < TARGET_COUNT; i++) {
        EncoderTarget t = EncoderTarget::brantholm, back = EncoderTarget::brantholm;
        t = static_cast<EncoderTarget>(i);
        ASSERT_TRUE(target_from_name(target_name(t), &back));
        EXPECT_EQ(back, t);
    }
    EncoderTarget kept = EncoderTarget::talkie;
    EXPECT_FALSE(target_from_name("Chip", &kept));
    EXPECT_FALSE(target_from_name("talkie32", &kept));
    EXPECT_EQ(kept, EncoderTarget::talkie);
    EXPECT_EQ(target_chip(EncoderTarget::talkie, ChipId::tms5100), ChipId::tms5220);
    EXPECT_EQ(target_chip(EncoderTarget::chip, ChipId::tms5100), ChipId::tms5100);

    // A low voice (a pulse every 150 samples) needs a pitch index past 31: the player's
    // chains take the 6-bit layout even when a 5-bit chip was asked for.
    std::vector<float> low = synthetic_vowel(0.5, 150, LOUD_K, 0.3);
    EncoderOptions talkie(ChipId::tms5100);
    talkie.target = EncoderTarget::talkie;
    int highest = 0;
    for (const LpcFrame& f : encode_speech(low, talkie)) highest = std::max(highest, f.pitch);
    EXPECT_GT(highest, 31);
}

TEST(EncoderTarget, NoFrameWrapsOnTheTargetEvenPushedToFullEnergy) {
    // Every speaking frame raised to energy 14 after the closed loop: made for brantholm,
    // such frames wrap on the chip and the player; made for them, none does.
    std::vector<float> vowel = synthetic_vowel(1.0, 57, LOUD_K, 0.9);
    for (EncoderTarget target : {EncoderTarget::chip, EncoderTarget::talkie}) {
        SCOPED_TRACE(target_name(target));
        EncoderOptions options(ChipId::tms5220);
        options.gain = 14;
        options.target = EncoderTarget::brantholm;
        ASSERT_GT(marks_of(encode_speech(vowel, options), target).wrapped_frames, 0);
        options.target = target;
        std::vector<LpcFrame> frames = encode_speech(vowel, options);
        EXPECT_EQ(marks_of(frames, target).wrapped_frames, 0);
        int speaking = 0;
        for (const LpcFrame& f : frames) speaking += f.energy >= 1 && f.energy <= 14;
        EXPECT_GT(speaking, 30);  // the vowel is still there
    }
    // Made for the chip (allowed to clip there) and asked to be clean on the player as
    // well: neither wraps. The vowel is sung with the chip's own chirp, so that the chip's
    // frames keep its sharp resonances, which wrap the player's lattice.
    const std::vector<double> chirp = target_pulse(EncoderTarget::chip, ChipId::tms5220, 30);
    std::vector<float> chip_vowel = synthetic_vowel(1.0, 57, LOUD_K, 0.9, &chirp);
    EncoderOptions both(ChipId::tms5220);
    both.gain = 14;
    both.allow_clip = 1.0;
    both.target = EncoderTarget::chip;
    ASSERT_GT(marks_of(encode_speech(chip_vowel, both), EncoderTarget::talkie).wrapped_frames, 0);
    both.also_clean_on = EncoderTarget::talkie;
    std::vector<LpcFrame> frames = encode_speech(chip_vowel, both);
    EXPECT_EQ(marks_of(frames, EncoderTarget::chip).wrapped_frames, 0);
    EXPECT_EQ(marks_of(frames, EncoderTarget::talkie).wrapped_frames, 0);
}

TEST(EncoderTarget, ClippingOnTheChipStaysWithinItsShare) {
    // A loud vowel made for brantholm clips on the chip's DAC on many samples; made for the
    // chip, none of them clips, or at most the share the user allows for a louder chain.
    std::vector<float> vowel = synthetic_vowel(1.5, 80, LOUD_K, 0.95);
    EncoderOptions options(ChipId::tms5220);
    options.target = EncoderTarget::brantholm;
    Marks before = marks_of(encode_speech(vowel, options), EncoderTarget::chip);
    ASSERT_GT(before.clipped, before.samples / 100);
    options.target = EncoderTarget::chip;
    std::vector<LpcFrame> strict = encode_speech(vowel, options);
    Marks m = marks_of(strict, EncoderTarget::chip);
    EXPECT_EQ(m.clipped, 0);
    EXPECT_EQ(m.wrapped_frames, 0);
    options.allow_clip = 0.02;
    std::vector<LpcFrame> loud = encode_speech(vowel, options);
    Marks l = marks_of(loud, EncoderTarget::chip);
    EXPECT_LE(l.clipped, l.samples / 50);
    EXPECT_GT(l.clipped, m.clipped);
    EXPECT_GT(heard_rms(loud, EncoderTarget::chip), heard_rms(strict, EncoderTarget::chip));
}

TEST(EncoderTarget, TheChainIsTheSameWhateverTheThreadCount) {
    std::vector<float> input = synthetic_vowel(0.4, 80, LOUD_K, 0.5);
    std::vector<float> noise = white_noise(0.2, 0.1, 7);
    input.insert(input.end(), noise.begin(), noise.end());
    std::vector<float> other = synthetic_vowel(0.4, 61, LOUD_K, 0.3);
    input.insert(input.end(), other.begin(), other.end());
    for (EncoderTarget target : {EncoderTarget::brantholm, EncoderTarget::chip, EncoderTarget::talkie}) {
        SCOPED_TRACE(target_name(target));
        EncoderOptions options(ChipId::tms5220);
        options.target = target;
        options.threads = 1;
        std::vector<LpcFrame> one = encode_speech(input, options);
        for (int threads : {2, 3, 8}) {
            options.threads = threads;
            std::vector<LpcFrame> many = encode_speech(input, options);
            ASSERT_EQ(many.size(), one.size());
            for (size_t f = 0; f < one.size(); f++)
                ASSERT_EQ(0, std::memcmp(&many[f], &one[f], sizeof(LpcFrame))) << threads << " threads, frame " << f;
        }
    }
}

TEST(EncoderTarget, TheSummaryLineSaysWhetherTheChainIsClean) {
    std::vector<LpcFrame> silent(5, LpcFrame{});
    EXPECT_EQ(target_summary(silent, EncoderTarget::talkie, ChipId::tms5220), "clean on talkie");
    EXPECT_EQ(target_summary({}, EncoderTarget::chip, ChipId::tms5220), "clean on chip");

    LpcFrame loud{};
    loud.energy = 14;
    loud.pitch = 40;
    const int k[11] = {0, 2, 28, 4, 10, 8, 6, 7, 3, 3, 3};
    std::copy(k, k + 11, loud.k);
    std::vector<LpcFrame> clipping(30, loud);
    EXPECT_GT(counted(target_summary(clipping, EncoderTarget::brantholm, ChipId::tms5220), " frames clip on brantholm"), 1);

    // A voiced frame at energy 14 with random K wraps on the chip about once in four.
    uint32_t seed = 5;
    std::vector<LpcFrame> wrapping;
    for (int tries = 0; tries < 200 && wrapping.empty(); tries++) {
        LpcFrame f = loud;
        for (int i = 1; i <= 10; i++) {
            seed = seed * 1664525u + 1013904223u;
            f.k[i] = static_cast<int>((seed >> 16) % static_cast<uint32_t>(K_MAX[i] + 1));
        }
        std::vector<LpcFrame> one(3, f);
        if (marks_of(one, EncoderTarget::chip).wrapped_frames > 0) wrapping = one;
    }
    ASSERT_FALSE(wrapping.empty());
    const std::string line = target_summary(wrapping, EncoderTarget::chip, ChipId::tms5220);
    const std::vector<std::string> three = {"3 frames wrap on chip", "3 frames clip, 3 wrap on chip",
                                            "2 frames clip, 3 wrap on chip", "1 frame clips, 3 wrap on chip"};
    EXPECT_NE(std::find(three.begin(), three.end(), line), three.end()) << line;
    const std::string one = target_summary({wrapping[0]}, EncoderTarget::chip, ChipId::tms5220);
    EXPECT_TRUE(one == "1 frame wraps on chip" || one == "1 frame clips, 1 wraps on chip") << one;
}

TEST(EncoderTarget, TheSummaryJudgesTheSynthesizerAsACheckOfTheChainDoes) {
    // Unvoiced frames that stay clean with the closed loop's own noise and clip with the
    // noise every playback pass, and so every check, starts from.
    const std::vector<LpcFrame> frames = {make_frame(13, 0, 0, {20, 3, 14, 10}), make_frame(12, 0, 0, {19, 1, 14, 3}),
                                          make_frame(14, 0, 0, {25, 3, 10, 6})};
    const std::vector<uint8_t> bytes = chain_bytes_of(frames, ChipId::tms5220);
    const ModelRender checked = model_render({PlaybackModel::brantholm, ChipId::tms5220}, bytes.data(),
                                             static_cast<int64_t>(bytes.size()));
    ASSERT_EQ(checked.frames.size(), frames.size() + 1);
    int clipping = 0;  // the stop frame counts with the last, as the summary counts it
    for (size_t j = 0; j < frames.size(); j++)
        clipping += checked.frames[j].clipped > 0 || (j + 1 == frames.size() && checked.frames[j + 1].clipped > 0);
    ASSERT_GT(clipping, 0);
    EXPECT_EQ(target_summary(frames, EncoderTarget::brantholm, ChipId::tms5220),
              std::to_string(clipping) + (clipping == 1 ? " frame clips" : " frames clip") + " on brantholm");
}

TEST(EncoderTarget, EncodeTakesTheTargetAndPrintsItsSummaryLine) {
    TempDir temp;
    const std::filesystem::path dir = temp.path;
    auto wav = [&](const char* name, const std::vector<float>& samples) {
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        std::string path = (dir / name).string();
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        sf_writef_float(f, samples.data(), static_cast<sf_count_t>(samples.size()));
        sf_close(f);
        return path;
    };
    auto read = [&](const std::string& name) { return slurp(dir / name); };
    // The second line of what encode prints on standard error.
    auto encode = [&](const std::string& args, const std::string& in, const std::string& out) {
        std::string cmd = "'" BRANTHOLM_CLI "' encode " + args + " '" + in + "' '" + (dir / out).string() + "' 2>'" +
                          (dir / "err").string() + "'";
        if (std::system(cmd.c_str()) != 0) return std::string("failed");
        std::ifstream err(dir / "err");
        std::string line;
        std::getline(err, line);
        std::getline(err, line);
        return line;
    };
    const std::string vowel = wav("v.wav", synthetic_vowel(0.5, 80, LOUD_K, 0.3));
    EXPECT_EQ(encode("", vowel, "a.lpc"), "clean on chip");
    EXPECT_EQ(encode("--target talkie", vowel, "t.lpc"), "clean on talkie");
    EXPECT_EQ(encode("--target talkie --chip tms5100", vowel, "t5.lpc"), "clean on talkie");
    EXPECT_EQ(read("t.lpc"), read("t5.lpc"));  // the tms5220 layout either way
    EXPECT_NE(read("t.lpc"), read("a.lpc"));
    EXPECT_GT(counted(encode("--target brantholm --gain 14", vowel, "b.lpc"), " frames clip on brantholm"), 1);
    // The third line: the estimate, as the target plays the chain (a recording long
    // enough to be measured).
    const std::string longer = wav("l.wav", synthetic_vowel(1.5, 80, LOUD_K, 0.3));
    EXPECT_EQ(encode("--target talkie", longer, "l.lpc"), "clean on talkie");
    {
        std::ifstream err(dir / "err");
        std::string line;
        for (int i = 0; i < 3; i++) std::getline(err, line);
        EXPECT_EQ(line.rfind("estimated intelligibility 0.", 0), 0u) << line;
        EXPECT_NE(line.find(" on talkie"), std::string::npos) << line;
    }
    EXPECT_EQ(encode("--target Chip", vowel, "x.lpc"), "failed");
    EXPECT_EQ(encode("--allow-clip 101", vowel, "x.lpc"), "failed");
    EXPECT_FALSE(std::filesystem::exists(dir / "x.lpc"));
}

TEST(EncoderTarget, TheDemoChainsPlayCleanOnTheChipAndOnThePlayer) {
    int chains = 0;
    for (const auto& entry : std::filesystem::directory_iterator(BRANTHOLM_LPC)) {
        if (entry.path().extension() != ".lpc") continue;
        SCOPED_TRACE(entry.path().filename().string());
        chains++;
        const std::string bytes = slurp(entry.path());
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        for (PlaybackModel model : {PlaybackModel::chip, PlaybackModel::talkie, PlaybackModel::talkie32}) {
            ModelRender r = model_render({model, ChipId::tms5220}, data, static_cast<int64_t>(bytes.size()));
            ASSERT_GT(r.frames.size(), 20u) << model_name(model);
            int64_t clipped = 0, wrapped = 0;
            for (const FrameMarks& m : r.frames) {
                clipped += m.clipped;
                wrapped += m.wrapped + m.overflowed;
            }
            EXPECT_EQ(clipped, 0) << model_name(model);
            EXPECT_EQ(wrapped, 0) << model_name(model);
        }
    }
    EXPECT_EQ(chains, 7);
}

TEST(EncoderTarget, AChainMadeForATargetPassesItsCheckWithTheDefaults) {
    // Encoded with no option but the target, each chain plays with no sample clipped or
    // wrapped where it was made for: `check` on that player says so (exit 0). A loud
    // vowel, and human voices when the recordings are installed.
    TempDir temp;
    const std::filesystem::path dir = temp.path;
    std::vector<std::string> inputs;
    {
        SF_INFO info{};
        info.samplerate = 8000;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        const std::string path = (dir / "loud.wav").string();
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        ASSERT_NE(f, nullptr);
        std::vector<float> vowel = synthetic_vowel(1.5, 80, LOUD_K, 0.95);
        sf_writef_float(f, vowel.data(), static_cast<sf_count_t>(vowel.size()));
        sf_close(f);
        inputs.push_back(path);
    }
    const std::filesystem::path human = "/usr/share/pocketsphinx/test/data";
    for (const char* name : {"librivox/sense_and_sensibility_01_austen_64kb-0870.wav", "cards/005.wav"})
        if (std::filesystem::exists(human / name)) inputs.push_back((human / name).string());
    struct Case {
        const char* encode;  // options of encode
        const char* check;   // options of check
    };
    const Case cases[] = {{"", ""},
                          {"--chip tms5200", "--chip tms5200"},
                          {"--target talkie", "--model talkie"}};
    for (const std::string& in : inputs)
        for (const Case& c : cases) {
            SCOPED_TRACE(in + " " + c.encode);
            const std::string out = (dir / "out.lpc").string();
            const std::string encode = "'" BRANTHOLM_CLI "' encode " + std::string(c.encode) + " '" + in + "' '" +
                                       out + "' 2>/dev/null";
            ASSERT_EQ(std::system(encode.c_str()), 0);
            const std::string check = "'" BRANTHOLM_CLI "' check " + std::string(c.check) + " '" + out + "' >'" +
                                      (dir / "report").string() + "'";
            EXPECT_EQ(std::system(check.c_str()), 0) << slurp(dir / "report");
        }
}
