// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "chain/frame_table.h"
#include "encoder/closed_loop.h"
#include "encoder/speech_encoder.h"
#include "recording/stoi.h"
#include "synth/frame_synth.h"
#include "synth/speech_fifo.h"
#include "tests/encoder/encoder_test_util.h"

namespace {

const int VOWEL_K[11] = {0, -379, 249, -116, 0, 0, 0, 0, 0, 0, 0};

// Two seconds of "syllables": vowels of changing formants, four a second, with gaps.
std::vector<float> syllables() {
    const int VOWELS[3][11] = {{0, -379, 249, -116, 0, 0, 0, 0, 0, 0, 0},
                               {0, -227, -98, 100, 60, 0, 0, 0, 0, 0, 0},
                               {0, -469, 375, -280, 172, -48, 0, 0, 0, 0, 0}};
    std::vector<float> out;
    for (int s = 0; s < 8; s++) {
        std::vector<float> v = synthetic_vowel(0.18, 60 + 7 * s, VOWELS[s % 3], 0.3 + 0.05 * (s % 4));
        for (size_t i = 0; i < v.size(); i++) v[i] *= static_cast<float>(std::sin(M_PI * i / v.size()));
        out.insert(out.end(), v.begin(), v.end());
        out.insert(out.end(), 560, 0.0f);
    }
    return out;
}

}  // namespace

TEST(Stoi, IdenticalSignalsScoreOneAndNoiseLowersTheScore) {
    std::vector<float> clean = syllables();
    EXPECT_NEAR(stoi(clean, clean, 8000), 1.0, 1e-9);
    // A louder copy is the same speech: the measure normalizes each band's envelope.
    std::vector<float> louder = clean;
    for (float& s : louder) s *= 2.0f;
    EXPECT_NEAR(stoi(clean, louder, 8000), 1.0, 1e-6);

    double power = 0;
    for (float s : clean) power += double(s) * s;
    power /= static_cast<double>(clean.size());
    std::vector<float> unit = white_noise(clean.size() / 8000.0 + 0.1, 1.0, 7);
    double unit_power = 1.0 / 3.0;  // uniform in -1..1
    double last = 1.0;
    for (double snr : {20.0, 10.0, 5.0, 0.0, -5.0, -10.0, -20.0}) {
        double gain = std::sqrt(power / unit_power / std::pow(10.0, snr / 10.0));
        std::vector<float> noisy = clean;
        for (size_t i = 0; i < noisy.size(); i++) noisy[i] += static_cast<float>(gain * unit[i]);
        double score = stoi(clean, noisy, 8000);
        EXPECT_LT(score, last) << snr << " dB";
        if (snr == 20.0) {
            EXPECT_GT(score, 0.95);
        }
        last = score;
    }
    EXPECT_LT(last, 0.4);  // -20 dB: little of the speech is left
}

TEST(Stoi, TooShortOrSilentGivesZero) {
    std::vector<float> clean = syllables();
    std::vector<float> short_clip(clean.begin(), clean.begin() + 2000);  // 0.25 s: under one segment
    EXPECT_EQ(stoi(short_clip, short_clip, 8000), 0.0);
    std::vector<float> silence(16000, 0.0f);
    EXPECT_EQ(stoi(silence, silence, 8000), 0.0);
    EXPECT_EQ(stoi({}, clean, 8000), 0.0);
    // Different lengths: the longer is cut to the shorter.
    std::vector<float> longer = clean;
    longer.insert(longer.end(), 8000, 0.1f);
    EXPECT_NEAR(stoi(clean, longer, 8000), 1.0, 1e-9);
}

// The encoder judged by the intelligibility measure.
TEST(ClosedLoop, TheSoundFollowsTheInputsLoudnessOverTime) {
    // Vowels whose loudness swells and fades (5 Hz), with gaps: the band envelopes over a few
    // hundred milliseconds are what the intelligibility measure compares.
    std::vector<float> input;
    const int OTHER[11] = {0, -227, -98, 100, 60, 0, 0, 0, 0, 0, 0};
    for (int s = 0; s < 6; s++) {
        std::vector<float> v = synthetic_vowel(0.3, 60 + 9 * s, s % 2 ? OTHER : VOWEL_K, 0.35);
        for (size_t i = 0; i < v.size(); i++)
            v[i] *= static_cast<float>(0.55 + 0.45 * std::sin(2.0 * M_PI * 5.0 * static_cast<double>(i) / 8000.0));
        input.insert(input.end(), v.begin(), v.end());
        input.insert(input.end(), 800, 0.0f);
    }
    EncoderOptions brantholm(ChipId::tms5220);
    brantholm.target = EncoderTarget::brantholm;
    std::vector<LpcFrame> frames = encode_speech(input, brantholm);
    SynthVoice state = encoder_voice(ChipId::tms5220);
    std::vector<float> sound;
    float out[FRAME_SAMPLES];
    for (const LpcFrame& fr : frames) {
        state.set_targets(fr);
        state.frame(out);
        // As playback at volume 2 makes it: 8-bit, truncated toward zero.
        for (float x : out) sound.push_back(std::trunc(x * (CLIP_LEVEL / 1024.0f)) * (1024.0f / CLIP_LEVEL));
    }
    // 0.90 when the loop fits each block's spectrum alone, 0.93 with the band envelopes.
    EXPECT_GT(stoi(input, sound, 8000), 0.915);
}
