// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "encoder/excitation_fit.h"
#include "encoder/speech_encoder.h"
#include "tests/encoder/encoder_test_util.h"

namespace {

// k1 = -379/512 (k1_table[17]), k2 = 249/512 (k2_table[16]), k3 = -116/512 (k3_table[6]).
const int VOWEL_K[11] = {0, -379, 249, -116, 0, 0, 0, 0, 0, 0, 0};

// Every frame of the open chain has indices in range, and the chain ends with its stop code.
void expect_valid_chain(size_t frames) {
    chain_parse_all(ChipId::tms5220);
    ASSERT_EQ(static_cast<size_t>(frame_table.frame_count), frames);
    for (int i = 0; i < frame_table.frame_count; i++) {
        const char* row = frame_table.rows[i].text;
        int energy = row_read_field(row, COL_ENERGY);
        ASSERT_GE(energy, 0);
        ASSERT_LE(energy, 14);
        ASSERT_LE(row_read_field(row, COL_PITCH), 63);
        for (int k = 1; k <= 10; k++) ASSERT_LE(row_read_field(row, k_column(k)), K_MAX[k]);
    }
    ASSERT_EQ(row_read_field(frame_table.rows[frame_table.frame_count].text, COL_ENERGY), 15);
    // The stop code lies inside the bytes.
    ASSERT_LE(chain_bits_read(), int64_t{chain_buffer.chain_length} * 8);
}

}  // namespace

TEST(SpeechEncoder, ASyntheticVowelComesBackWithItsPitchAndFilter) {
    // 100 Hz: a pulse every 80 samples. The synthesizer and the player repeat a pitch value
    // P every P + 1 samples, and 79 is the system's pitch_table[44] (the player's too); the
    // chip repeats its raw value P every P samples, and its entry 45 is 80. The synthesizer
    // takes the filter of a flat pulse train; the chip and the player, whose chirp is
    // fitted with the filter, that of a vowel made with their own chirp.
    const struct {
        EncoderTarget target;
        int pitch;
    } cases[] = {{EncoderTarget::brantholm, 44}, {EncoderTarget::chip, 45}, {EncoderTarget::talkie, 44}};
    for (const auto& c : cases) {
        SCOPED_TRACE(target_name(c.target));
        const std::vector<double> chirp = target_pulse(c.target, ChipId::tms5220, c.pitch);
        std::vector<float> vowel =
            synthetic_vowel(1.0, 80, VOWEL_K, 0.5, c.target == EncoderTarget::brantholm ? nullptr : &chirp);
        EncoderOptions options(ChipId::tms5220);
        options.repeat = false;
        options.target = c.target;
        std::vector<LpcFrame> frames = encode_speech(vowel, options);
        ASSERT_EQ(frames.size(), 40u);
        int voiced = 0, pitch_right = 0, k1_near = 0, k2_near = 0;
        for (size_t f = 2; f + 2 < frames.size(); f++) {
            const LpcFrame& fr = frames[f];
            if (fr.energy == 0 || fr.pitch == 0) continue;
            voiced++;
            pitch_right += fr.pitch == c.pitch;
            k1_near += std::abs(fr.k[1] - 17) <= 1;
            k2_near += std::abs(fr.k[2] - 16) <= 1;
        }
        EXPECT_EQ(voiced, 36);
        EXPECT_EQ(pitch_right, voiced);
        EXPECT_GE(k1_near, voiced - 1);
        EXPECT_GE(k2_near, voiced - 1);
        std::string error;
        ASSERT_TRUE(frames_to_chain(frames, error, ChipId::tms5220)) << error;
        expect_valid_chain(frames.size());
    }
}

TEST(SpeechEncoder, NoiseIsUnvoicedAndSilenceIsSilence) {
    std::vector<float> noise = white_noise(0.5, 0.3);
    std::vector<float> quiet(4000, 0.0f);
    std::vector<float> input = quiet;
    input.insert(input.end(), noise.begin(), noise.end());
    input.insert(input.end(), quiet.begin(), quiet.end());
    EncodeStats stats;
    std::vector<LpcFrame> frames = encode_speech(input, EncoderOptions(ChipId::tms5220), &stats);
    ASSERT_EQ(frames.size(), 60u);
    for (size_t f = 0; f < 18; f++) EXPECT_EQ(frames[f].energy, 0) << f;  // the lead-in (one frame before the onset aside)
    for (size_t f = 22; f < 38; f++) {
        EXPECT_GT(frames[f].energy, 0) << f;
        EXPECT_EQ(frames[f].pitch, 0) << f;
    }
    for (size_t f = 42; f < 60; f++) EXPECT_EQ(frames[f].energy, 0) << f;
    EXPECT_GT(stats.unvoiced, 10);
    EXPECT_EQ(stats.voiced, 0);

    // All silence: silence frames only, and trimmed away entirely.
    std::vector<LpcFrame> silent = encode_speech(quiet, EncoderOptions(ChipId::tms5220));
    for (const LpcFrame& f : silent) EXPECT_EQ(f.energy, 0);
    EncoderOptions trim(ChipId::tms5220);
    trim.trim = true;
    EXPECT_TRUE(encode_speech(quiet, trim).empty());
    std::vector<LpcFrame> trimmed = encode_speech(input, trim);
    EXPECT_LT(trimmed.size(), 25u);
    EXPECT_GT(trimmed.front().energy, 0);
    EXPECT_GT(trimmed.back().energy, 0);
}

TEST(SpeechEncoder, OptionsMoveTheIndices) {
    std::vector<float> vowel = synthetic_vowel(0.5, 80, VOWEL_K);
    EncoderOptions base(ChipId::tms5220);
    base.repeat = false;
    EncoderOptions shifted = base;
    shifted.pitch_offset = 3;
    EncoderOptions quieter = base;
    quieter.gain = -2;
    EncoderOptions fixed = base;
    fixed.pitch_override = 10;
    std::vector<LpcFrame> a = encode_speech(vowel, base), b = encode_speech(vowel, shifted),
                          c = encode_speech(vowel, fixed), d = encode_speech(vowel, quieter);
    ASSERT_EQ(a.size(), b.size());
    for (size_t f = 3; f + 2 < a.size(); f++) {
        if (a[f].pitch == 0) continue;
        EXPECT_EQ(b[f].pitch, a[f].pitch + 3) << f;
        EXPECT_EQ(c[f].pitch, 10) << f;
        EXPECT_EQ(d[f].energy, std::max(1, a[f].energy - 2)) << f;
    }
    // Repeated frames where the filter holds still.
    EncodeStats stats;
    encode_speech(vowel, EncoderOptions(ChipId::tms5220), &stats);
    EXPECT_GT(stats.repeated, 5);
}

TEST(SpeechEncoder, ARecordingTooLongForAChainIsRefusedWithAMessage) {
    LpcFrame voiced{};
    voiced.energy = 8;
    voiced.pitch = 30;
    std::vector<LpcFrame> frames(11000, voiced);
    std::string error;
    EXPECT_FALSE(frames_to_chain(frames, error, ChipId::tms5220));
    EXPECT_NE(error.find("too long for one chain"), std::string::npos) << error;
    EXPECT_NE(error.find("275.0 s"), std::string::npos) << error;
    // The chain is left empty, not cut.
    EXPECT_EQ(chain_buffer.chain_length, 1);
    frames.resize(10485);
    EXPECT_TRUE(frames_to_chain(frames, error, ChipId::tms5220));
    expect_valid_chain(frames.size());
}

TEST(SpeechEncoder, TheUnitGainFollowsTheFilter) {
    LpcFrame flat{};
    flat.pitch = 0;
    // k indices at the table's zero or nearest-zero entries: nearly no filtering, so the
    // output is the +-64 noise itself.
    flat.k[1] = 23;  // 0
    flat.k[2] = 9;   // -17
    flat.k[3] = 8;   // -8
    flat.k[4] = 6;   // 4
    EXPECT_NEAR(unit_gain(flat, ChipId::tms5220), 64.0, 5.0);
    LpcFrame resonant = flat;
    resonant.k[1] = 0;  // -501: strongly low-pass
    EXPECT_GT(unit_gain(resonant, ChipId::tms5220), 3 * unit_gain(flat, ChipId::tms5220));
}

TEST(SpeechEncoder, ProgressRisesToOne) {
    std::vector<float> vowel = synthetic_vowel(5.0, 80, VOWEL_K);
    std::vector<double> seen;
    encode_speech(vowel, EncoderOptions(ChipId::tms5220), nullptr, [&seen](double done) { seen.push_back(done); });
    ASSERT_GT(seen.size(), 3u);
    for (size_t i = 1; i < seen.size(); i++) EXPECT_GE(seen[i], seen[i - 1]) << i;
    EXPECT_GE(seen.front(), 0.0);
    EXPECT_EQ(seen.back(), 1.0);
    // The closed loop reports too: some values lie past the analysis' tenth.
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [](double d) { return d > 0.5 && d < 1.0; }));
}

TEST(SpeechEncoder, WhisperedVowelsComeOutUnvoiced) {
    // Noise through a vowel's resonances, as a whisper is: the first formant makes the
    // low band correlate at its own period, but nothing in it repeats. Three vowels, from a
    // narrow low first formant to an open one; at most one speaking frame in 20 voiced.
    const int vowels[][11] = {{0, -480, 420, -300, 200, -100, 80, -50, 40, -20, 10},
                              {0, -379, 249, -116, 0, 0, 0, 0, 0, 0, 0},
                              {0, -300, 350, -200, 120, -60, 30, 0, 0, 0, 0}};
    for (const auto& k : vowels) {
        SCOPED_TRACE(k[1]);
        std::vector<float> noise = white_noise(2.0, 1.0, 11);
        std::vector<float> whisper(noise.size());
        double x[12] = {}, top = 0;
        for (size_t t = 0; t < noise.size(); t++) {
            double u = noise[t];
            for (int i = 10; i >= 1; i--) {
                u -= k[i] / 512.0 * x[i];
                x[i + 1] = x[i] + k[i] / 512.0 * u;
            }
            x[1] = u;
            whisper[t] = static_cast<float>(u);
            top = std::max(top, std::fabs(u));
        }
        for (float& v : whisper) v = static_cast<float>(v / top * 0.5);
        int speaking = 0, voiced = 0;
        for (const LpcFrame& f : encode_speech(whisper, EncoderOptions(ChipId::tms5220)))
            if (f.energy >= 1 && f.energy <= 14) {
                speaking++;
                voiced += f.pitch != 0;
            }
        EXPECT_GT(speaking, 70);
        EXPECT_LE(voiced * 20, speaking);
    }
}

TEST(SpeechEncoder, ABreathyVowelWithASteadyPitchStaysVoiced) {
    // Pulses every 80 samples with white noise about as strong: most frames' periodicity
    // falls to 0.3-0.5, around the threshold, while the period stays on 80 (or 160).
    std::vector<float> vowel = synthetic_vowel(1.0, 80, VOWEL_K, 0.5);
    std::vector<float> noise = white_noise(1.0, 0.3, 7);
    for (size_t i = 0; i < vowel.size(); i++) vowel[i] += noise[i];
    EncoderOptions options(ChipId::tms5220);
    options.repeat = false;
    EncodeStats stats;
    std::vector<LpcFrame> frames = encode_speech(vowel, options, &stats);
    ASSERT_EQ(frames.size(), 40u);
    // 33 now; 20 when only the periodicity decides.
    EXPECT_GE(stats.voiced, 28);
    int octave_right = 0;
    for (const LpcFrame& fr : frames)
        if (fr.pitch != 0) octave_right += std::abs(fr.pitch - 44) <= 1 || fr.pitch >= 60;
    EXPECT_GE(octave_right, stats.voiced - 2);
}

TEST(SpeechEncoder, AVoicedStretchSoundsWhereTheInputHasItOnEachTarget) {
    // Noise, a vowel, noise: 0.5 s each. The voice starts a frame before the first voiced
    // frame, and the chip holds the frame before for the first 175 samples of a frame that
    // changes the voicing: the voiced sound must still start within a block of the
    // vowel's first block (20) and end within two of its last (39).
    std::vector<float> input = white_noise(0.5, 0.2, 3);
    std::vector<float> vowel = synthetic_vowel(0.5, 80, VOWEL_K, 0.5);
    std::vector<float> tail = white_noise(0.5, 0.2, 5);
    input.insert(input.end(), vowel.begin(), vowel.end());
    input.insert(input.end(), tail.begin(), tail.end());
    const std::pair<EncoderTarget, ChipId> targets[] = {{EncoderTarget::chip, ChipId::tms5220},
                                                        {EncoderTarget::chip, ChipId::tms5200},
                                                        {EncoderTarget::talkie, ChipId::tms5220}};
    for (const auto& [target, chip] : targets) {
        SCOPED_TRACE(std::string(target_name(target)) + " " + std::to_string(static_cast<int>(chip)));
        EncoderOptions options(chip);
        options.target = target;
        std::vector<float> heard = target_sound(encode_speech(input, options), target, chip);
        // A block is voiced when its sound correlates with itself 80 samples later.
        std::vector<int> voiced;
        for (size_t b = 0; (b + 1) * 200 + 80 <= heard.size() && b < 60; b++) {
            double xy = 0, xx = 0, yy = 0;
            for (size_t i = b * 200; i < b * 200 + 200; i++) {
                xy += double(heard[i]) * heard[i + 80];
                xx += double(heard[i]) * heard[i];
                yy += double(heard[i + 80]) * heard[i + 80];
            }
            if (xx > 0 && yy > 0 && xy / std::sqrt(xx * yy) > 0.6) voiced.push_back(static_cast<int>(b));
        }
        ASSERT_FALSE(voiced.empty());
        std::string list;
        for (int b : voiced) list += std::to_string(b) + " ";
        SCOPED_TRACE(list);
        EXPECT_GE(voiced.front(), 19);
        EXPECT_LE(voiced.front(), 21);
        EXPECT_GE(voiced.back(), 37);
        EXPECT_LE(voiced.back(), 40);
        EXPECT_GE(voiced.size(), 17u);
    }
}
