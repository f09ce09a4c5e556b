// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting chains to a playback model: frames_fit_model and frames_loudest_gain.
#include <gtest/gtest.h>

#include <vector>

#include "tests/transform/transform_test_util.h"
#include "transform/model_fit.h"

namespace {

bool clean(const FrameMarks& m) { return m.clipped == 0 && m.wrapped == 0; }

bool all_clean(const std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip) {
    std::vector<FrameMarks> marks = frames_model_marks(frames, model, chip);
    if (marks.empty()) return false;
    for (const FrameMarks& m : marks)
        if (!clean(m)) return false;
    return true;
}

// Every speaking frame `steps` louder, kept within 1..14.
std::vector<LpcFrame> louder(std::vector<LpcFrame> frames, int steps) {
    return transform_gain(frames, steps, whole_chain(frames));
}

const PlaybackModel MODELS[] = {PlaybackModel::chip, PlaybackModel::talkie, PlaybackModel::talkie32,
                                PlaybackModel::brantholm};

int64_t damaged(const std::vector<FrameMarks>& marks) {
    int64_t n = 0;
    for (const FrameMarks& m : marks) n += m.clipped + m.wrapped;
    return n;
}

}  // namespace

// Made louder, the demo chains clip or wrap on every model.
TEST(ModelFit, LowersOnlyDirtyFramesEachByTheFewestStepsAndLeavesTheRestAsTheyWere) {
    int total_changed = 0;
    for (const std::string& name : DEMO_CHAINS)
        for (PlaybackModel model : MODELS) {
            const std::vector<LpcFrame> before = louder(demo_frames(name), model == PlaybackModel::brantholm ? 5 : 3);
            const std::vector<FrameMarks> marks = frames_model_marks(before, model, ChipId::tms5220);
            ASSERT_EQ(marks.size(), before.size() + 1);
            std::vector<LpcFrame> fitted = before;
            const int changed = frames_fit_model(fitted, model, ChipId::tms5220);
            const std::vector<FrameMarks> after = frames_model_marks(fitted, model, ChipId::tms5220);
            SCOPED_TRACE(name + " on " + model_name(model));
            ASSERT_EQ(fitted.size(), before.size());
            int counted = 0;
            bool earlier_changed = false;
            for (size_t j = 0; j < before.size(); j++) {
                LpcFrame expected = before[j];
                expected.energy = fitted[j].energy;
                ASSERT_TRUE(same_frame(fitted[j], expected)) << "frame " << j << ": only its energy may change";
                if (fitted[j].energy == before[j].energy) {
                    // Up to the first change the sound is the original's: a clean frame there stays.
                    if (!earlier_changed && clean(marks[j])) {
                        EXPECT_TRUE(clean(after[j])) << j;
                    }
                    // A frame left dirty is one that no lower energy of its own makes clean: its
                    // damage starts before its energy takes effect (the interpolation from the
                    // frame before, the filter still ringing).
                    if (!clean(after[j]) && before[j].energy > 1 && before[j].energy < STOP_ENERGY) {
                        std::vector<LpcFrame> lowest = fitted;
                        lowest[j].energy = 1;
                        EXPECT_FALSE(clean(frames_model_marks(lowest, model, ChipId::tms5220)[j])) << j;
                    }
                    continue;
                }
                counted++;
                earlier_changed = true;
                EXPECT_LT(fitted[j].energy, before[j].energy) << j;
                EXPECT_TRUE(clean(after[j])) << j;
                // One step less would not have done: that frame, one step louder, is dirty again
                // (its sound depends on it and on the frames before it only).
                std::vector<LpcFrame> one_less = fitted;
                one_less[j].energy++;
                EXPECT_FALSE(clean(frames_model_marks(one_less, model, ChipId::tms5220)[j])) << j;
            }
            EXPECT_EQ(changed, counted);
            if (changed > 0) {
                EXPECT_LT(damaged(after), damaged(marks));
            }
            total_changed += changed;
        }
    EXPECT_GT(total_changed, 20);
}

TEST(ModelFit, MakesEveryFrameCleanWhereLoweringReachesAndNeverTouchesACleanChain) {
    // On the talkie players every demo chain, even made louder, can be fitted clean.
    for (const std::string& name : DEMO_CHAINS)
        for (PlaybackModel model : {PlaybackModel::talkie, PlaybackModel::talkie32}) {
            std::vector<LpcFrame> frames = louder(demo_frames(name), 2);
            frames_fit_model(frames, model, ChipId::tms5220);
            EXPECT_TRUE(all_clean(frames, model, ChipId::tms5220)) << name << " on " << model_name(model);
            // Fitting a clean chain again changes nothing.
            const std::vector<LpcFrame> fitted = frames;
            EXPECT_EQ(frames_fit_model(frames, model, ChipId::tms5220), 0);
            for (size_t j = 0; j < frames.size(); j++) EXPECT_TRUE(same_frame(frames[j], fitted[j]));
        }
    // At its loudest clean gain a chain comes back unchanged.
    for (const std::string& name : DEMO_CHAINS) {
        std::vector<LpcFrame> frames = demo_frames(name);
        frames = louder(frames, frames_loudest_gain(frames, PlaybackModel::chip, ChipId::tms5220));
        ASSERT_TRUE(all_clean(frames, PlaybackModel::chip, ChipId::tms5220)) << name;
        EXPECT_EQ(frames_fit_model(frames, PlaybackModel::chip, ChipId::tms5220), 0);
    }
}

TEST(ModelFit, LoudestGainIsCleanAndOneStepMoreIsNot) {
    for (const std::string& name : DEMO_CHAINS)
        for (PlaybackModel model : {PlaybackModel::chip, PlaybackModel::talkie, PlaybackModel::brantholm})
            for (ChipId chip : {ChipId::tms5220, ChipId::tms5200}) {
                if (model == PlaybackModel::talkie && chip != ChipId::tms5220) continue;
                const std::vector<LpcFrame> frames = demo_frames(name);
                const int gain = frames_loudest_gain(frames, model, chip);
                SCOPED_TRACE(name + " on " + model_name(model) + " as " + chip_name(chip));
                ASSERT_GE(gain, -14);
                ASSERT_LE(gain, 14);
                EXPECT_TRUE(all_clean(louder(frames, gain), model, chip));
                if (gain < 14) {
                    EXPECT_FALSE(all_clean(louder(frames, gain + 1), model, chip));
                }
            }
}

TEST(ModelFit, WithoutSpeechThereIsNothingToFit) {
    std::vector<LpcFrame> silent = {LpcFrame{0, 0, 0, {}}, LpcFrame{0, 0, 0, {}}};
    EXPECT_EQ(frames_loudest_gain(silent, PlaybackModel::chip, ChipId::tms5220), 0);
    EXPECT_EQ(frames_fit_model(silent, PlaybackModel::chip, ChipId::tms5220), 0);
}

// A range's gain: its frames are clean on the model and one step more makes one dirty; the
// frames before the range are never changed.
TEST(ModelFit, TheLoudestGainOfARangeKeepsItsFramesCleanAndOneStepMoreDoesNot) {
    for (const std::string& name : DEMO_CHAINS)
        for (PlaybackModel model : {PlaybackModel::chip, PlaybackModel::talkie}) {
            const std::vector<LpcFrame> frames = demo_frames(name);
            const int n = static_cast<int>(frames.size());
            const FrameRange range{n / 3, 2 * n / 3};
            SCOPED_TRACE(name + " on " + model_name(model));
            const int gain = frames_loudest_gain(frames, range, model, ChipId::tms5220);
            ASSERT_GE(gain, -14);
            ASSERT_LE(gain, 14);
            auto range_clean = [&](int steps) {
                std::vector<FrameMarks> marks =
                    frames_model_marks(transform_gain(frames, steps, range), model, ChipId::tms5220);
                for (int j = range.first; j <= range.last; j++)
                    if (!clean(marks.at(static_cast<size_t>(j)))) return false;
                return true;
            };
            EXPECT_TRUE(range_clean(gain));
            if (gain < 14) {
                EXPECT_FALSE(range_clean(gain + 1));
            }
            // The whole chain's answer is the range form's over every frame.
            EXPECT_EQ(frames_loudest_gain(frames, model, ChipId::tms5220),
                      frames_loudest_gain(frames, whole_chain(frames), model, ChipId::tms5220));
        }
}
