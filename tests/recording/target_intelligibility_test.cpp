// SPDX-License-Identifier: GPL-3.0-or-later
// The estimated intelligibility of an encoding as its target plays it.
#include "recording/target_intelligibility.h"

#include <gtest/gtest.h>

#include <cmath>

#include "encoder/speech_encoder.h"
#include "tests/encoder/encoder_test_util.h"

namespace {

// A sharp, low vowel: K1 near its end of the table and a narrow second resonance.
const int LOUD_K[11] = {0, -480, 420, -300, 200, -100, 80, -50, 40, -20, 10};

}  // namespace

TEST(TargetIntelligibility, JudgesTheChainAsTheTargetPlaysIt) {
    // A vowel whose loudness rises and falls, encoded for each target: the estimate is high
    // for its own frames, the same when silence was trimmed off (the frames line up after
    // the trimmed ones), and low for frames of another sound.
    std::vector<float> vowel = synthetic_vowel(2.0, 80, LOUD_K, 0.5);
    for (size_t i = 0; i < vowel.size(); i++) vowel[i] *= static_cast<float>(0.55 + 0.45 * std::sin(i * 0.0021));
    std::vector<float> input(4000, 0.0f);
    input.insert(input.end(), vowel.begin(), vowel.end());
    std::vector<float> other = synthetic_vowel(2.5, 150, LOUD_K, 0.5);
    for (size_t i = 0; i < other.size(); i++) other[i] *= static_cast<float>(i % 3000 < 1500);
    for (EncoderTarget target : {EncoderTarget::chip, EncoderTarget::talkie, EncoderTarget::brantholm}) {
        SCOPED_TRACE(target_name(target));
        EncoderOptions options(ChipId::tms5220);
        options.target = target;
        const std::vector<LpcFrame> frames = encode_speech(input, options);
        const double own = target_intelligibility(input, frames, target, ChipId::tms5220);
        EXPECT_GT(own, 0.7);
        options.trim = true;
        EncodeStats stats;
        const std::vector<LpcFrame> trimmed = encode_speech(input, options, &stats);
        ASSERT_GE(stats.trimmed_front, 15);
        EXPECT_NEAR(target_intelligibility(input, trimmed, target, ChipId::tms5220, stats.trimmed_front), own, 0.03);
        EXPECT_LT(target_intelligibility(input, encode_speech(other, EncoderOptions(ChipId::tms5220)), target, ChipId::tms5220),
                  own - 0.2);
    }
    EXPECT_EQ(intelligibility_summary(0.8149, EncoderTarget::chip), "estimated intelligibility 0.81 on chip");
    // Too short to be measured: no line.
    EXPECT_LT(target_intelligibility(std::vector<float>(vowel.begin(), vowel.begin() + 2000),
                                     encode_speech(std::vector<float>(vowel.begin(), vowel.begin() + 2000), EncoderOptions(ChipId::tms5220)),
                                     EncoderTarget::chip, ChipId::tms5220),
              0.0);
    EXPECT_EQ(intelligibility_summary(-1, EncoderTarget::chip), "");
}
