// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting chains to a playback model: frames_fit_model and frames_loudest_gain.
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/lpc_frames.h"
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
            const ModelFit fit = frames_fit_model(fitted, model, ChipId::tms5220);
            const int changed = fit.changed;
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
                // One step less would not have done: with that frame one step louder, it or a
                // frame after it that now plays clean is dirty again (a frame is lowered for
                // its own sake, or for a later one whose damage it starts).
                std::vector<LpcFrame> one_less = fitted;
                one_less[j].energy++;
                const std::vector<FrameMarks> louder = frames_model_marks(one_less, model, ChipId::tms5220);
                bool dirty_again = false;
                for (size_t i = j; i < louder.size(); i++) dirty_again |= clean(after[i]) && !clean(louder[i]);
                EXPECT_TRUE(dirty_again) << j;
            }
            EXPECT_EQ(changed, counted);
            // What it leaves is what the model still marks.
            std::vector<int> dirty, listed;
            for (size_t j = 0; j < after.size(); j++)
                if (!clean(after[j])) dirty.push_back(static_cast<int>(j));
            for (const FrameLeft& l : fit.left) listed.push_back(l.frame);
            EXPECT_EQ(listed, dirty);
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
            EXPECT_EQ(frames_fit_model(frames, model, ChipId::tms5220).changed, 0);
            for (size_t j = 0; j < frames.size(); j++) EXPECT_TRUE(same_frame(frames[j], fitted[j]));
        }
    // At its loudest clean gain a chain comes back unchanged.
    for (const std::string& name : DEMO_CHAINS) {
        std::vector<LpcFrame> frames = demo_frames(name);
        frames = louder(frames, frames_loudest_gain(frames, PlaybackModel::chip, ChipId::tms5220));
        ASSERT_TRUE(all_clean(frames, PlaybackModel::chip, ChipId::tms5220)) << name;
        EXPECT_EQ(frames_fit_model(frames, PlaybackModel::chip, ChipId::tms5220).changed, 0);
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
    EXPECT_EQ(frames_fit_model(silent, PlaybackModel::chip, ChipId::tms5220).changed, 0);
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

namespace {

// The energies of `frames`, in order.
std::vector<int> energies(const std::vector<LpcFrame>& frames) {
    std::vector<int> e;
    for (const LpcFrame& f : frames) e.push_back(f.energy);
    return e;
}

// The steps by which `after` is quieter than `before`, over all frames.
int steps_lowered(const std::vector<LpcFrame>& before, const std::vector<LpcFrame>& after) {
    int steps = 0;
    for (size_t j = 0; j < before.size(); j++) steps += before[j].energy - after[j].energy;
    return steps;
}

}  // namespace

// A frame whose damage starts in the frame before it: no energy of its own makes it clean,
// so the fit lowers the frame before, by the fewest steps.
TEST(ModelFit, LowersTheFrameBeforeWhenTheDamageComesFromIt) {
    struct Case {
        const char* what;
        PlaybackModel model;
        std::vector<LpcFrame> frames;
        int damaged;                // the frame no energy of its own cleans (frames.size(): the stop frame)
        std::vector<int> energies;  // once fitted
    };
    const Case cases[] = {
        {"the chip still moving from the frame before's energy", PlaybackModel::chip,
         {make_frame(8, 0, 17, {9, 9, 15, 15, 0, 3, 7, 7, 2, 4}), make_frame(1, 0, 51, {8, 14, 13, 15, 3, 15, 5, 5, 5, 0})},
         1, {7, 1}},
        {"the player's lattice still ringing from the frame before", PlaybackModel::talkie,
         {make_frame(9, 0, 54, {4, 9, 15, 10, 12, 10, 6, 5, 1, 2}), make_frame(1, 0, 20, {0, 20, 2, 3, 3, 2, 11, 7, 5, 3})},
         1, {1, 1}},
        {"the chip's stop frame moving down from the last frame", PlaybackModel::chip,
         {make_frame(10, 0, 58, {30, 2, 3, 3, 2, 0, 9, 3, 6, 2}), make_frame(10, 0, 34, {0, 24, 11, 3, 7, 2, 9, 7, 5, 2})},
         2, {10, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<FrameMarks> before = frames_model_marks(c.frames, c.model, ChipId::tms5220);
        const auto damaged = static_cast<size_t>(c.damaged);
        for (size_t j = 0; j < damaged; j++) ASSERT_TRUE(clean(before[j])) << j;
        ASSERT_FALSE(clean(before[damaged]));
        for (int e = 1; damaged < c.frames.size() && e <= c.frames[damaged].energy; e++) {
            std::vector<LpcFrame> own = c.frames;
            own[damaged].energy = e;
            ASSERT_FALSE(clean(frames_model_marks(own, c.model, ChipId::tms5220)[damaged])) << "energy " << e;
        }
        std::vector<LpcFrame> frames = c.frames;
        const ModelFit fit = frames_fit_model(frames, c.model, ChipId::tms5220);
        EXPECT_TRUE(fit.left.empty());
        EXPECT_TRUE(all_clean(frames, c.model, ChipId::tms5220));
        EXPECT_EQ(energies(frames), c.energies);
        int changed = 0;
        for (size_t j = 0; j < frames.size(); j++) changed += frames[j].energy != c.frames[j].energy;
        EXPECT_EQ(fit.changed, changed);
        for (size_t j = 0; j < frames.size(); j++) {
            LpcFrame expected = c.frames[j];
            expected.energy = frames[j].energy;
            EXPECT_TRUE(same_frame(frames[j], expected)) << "frame " << j << ": only its energy may change";
        }
    }
}

// A chain whose frames clip or wrap even at the lowest energies: the fit says which, on
// the model's own marks, and how far back it tried.
TEST(ModelFit, SaysWhichFramesItCouldNotCleanAndHowFarBackItTried) {
    // The chip: coefficients whose lattice rings past full scale from any excitation; the
    // stop frame keeps them while the energy moves down.
    std::vector<LpcFrame> frames = {make_frame(13, 0, 27, {1, 5, 1, 0, 15, 5, 4, 7, 4, 6})};
    const ModelFit fit = frames_fit_model(frames, PlaybackModel::chip, ChipId::tms5220);
    const std::vector<FrameMarks> marks = frames_model_marks(frames, PlaybackModel::chip, ChipId::tms5220);
    ASSERT_EQ(fit.left.size(), 1u);
    EXPECT_EQ(fit.left[0].frame, 1);  // the stop frame
    EXPECT_EQ(fit.left[0].reach, 1);
    EXPECT_EQ(fit.left[0].marks.clipped, marks[1].clipped);
    EXPECT_GT(fit.left[0].marks.clipped, 0);
    EXPECT_TRUE(clean(marks[0]));
    std::vector<LpcFrame> lowest = frames;
    lowest[0].energy = 1;
    EXPECT_FALSE(clean(frames_model_marks(lowest, PlaybackModel::chip, ChipId::tms5220)[1]));
}

// A long loud chain (the demo chains one after the other, six steps louder): the player
// wraps in frames that only lowering the frames before them cleans. The fit cleans them all,
// in fewer steps than the smallest gain of the whole chain that cleans it.
TEST(ModelFit, ALongLoudChainFitsCleanInFewerStepsThanAWholeChainGain) {
    std::vector<LpcFrame> chain;
    for (const std::string& name : DEMO_CHAINS)
        for (const LpcFrame& f : demo_frames(name)) chain.push_back(f);
    for (PlaybackModel model : {PlaybackModel::talkie, PlaybackModel::chip}) {
        SCOPED_TRACE(model_name(model));
        const std::vector<LpcFrame> loud = louder(chain, 6);
        ASSERT_FALSE(all_clean(loud, model, ChipId::tms5220));
        std::vector<LpcFrame> fitted = loud;
        const ModelFit fit = frames_fit_model(fitted, model, ChipId::tms5220);
        EXPECT_TRUE(fit.left.empty());
        EXPECT_TRUE(all_clean(fitted, model, ChipId::tms5220));
        int gain = -1;
        while (gain > -14 && !all_clean(louder(loud, gain), model, ChipId::tms5220)) gain--;
        EXPECT_LT(steps_lowered(loud, fitted), steps_lowered(loud, louder(loud, gain)));
    }
}

// Every word of the TI-99 vocabulary fits clean on the chip and on the player.
TEST(ModelFit, EveryRealWordFitsCleanOnTheChipAndThePlayer) {
    const std::vector<std::string> paths = real_chain_paths();
    if (paths.empty()) GTEST_SKIP() << "no real chains here";
    struct Target {
        PlaybackModel model;
        ChipId chip;
    };
    for (Target t : {Target{PlaybackModel::chip, ChipId::tms5220}, Target{PlaybackModel::chip, ChipId::tms5200},
                     Target{PlaybackModel::talkie, ChipId::tms5220}}) {
        int dirty_before = 0;
        for (const std::string& path : paths) {
            std::vector<LpcFrame> frames = load_frames(path, t.chip);
            for (const FrameMarks& m : frames_model_marks(frames, t.model, t.chip)) dirty_before += !clean(m);
            const ModelFit fit = frames_fit_model(frames, t.model, t.chip);
            EXPECT_TRUE(fit.left.empty()) << path << " on " << model_name(t.model) << " as " << chip_name(t.chip);
            EXPECT_TRUE(all_clean(frames, t.model, t.chip)) << path;
        }
        EXPECT_GT(dirty_before, 0);
    }
}

// A gain given to a range reaches the frames after it: the loudest gain keeps clean every
// later frame that was clean without it, and one step more makes a frame dirty.
TEST(ModelFit, TheLoudestGainOfARangeKeepsEveryFrameItReachesClean) {
    struct Case {
        const char* what;
        PlaybackModel model;
        std::vector<LpcFrame> frames;
        FrameRange range;
        int gain;  // a gain judged on the range alone was larger and left the frame after it dirty
    };
    const Case cases[] = {
        {"unvoiced frames raised, the voiced frame after them wraps on the player", PlaybackModel::talkie,
         {make_frame(9, 0, 47, {9, 14, 13, 15, 12, 1, 8, 5, 5, 1}), make_frame(1, 0, 0, {29, 17, 11, 10}),
          make_frame(5, 1, 0), make_frame(12, 0, 2, {6, 21, 6, 14, 13, 0, 12, 7, 7, 4})},
         {1, 2}, 3},
        {"unvoiced frames raised, the voiced frame after them clips on the chip", PlaybackModel::chip,
         {make_frame(1, 0, 56, {23, 17, 5, 0, 1, 5, 8, 4, 4, 4}), make_frame(1, 0, 0, {10, 29, 3, 14}),
          make_frame(4, 1, 0), make_frame(6, 0, 17, {28, 26, 8, 0, 4, 13, 2, 2, 7, 7})},
         {1, 2}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<FrameMarks> without = frames_model_marks(c.frames, c.model, ChipId::tms5220);
        auto reached_clean = [&](int steps) {
            const std::vector<FrameMarks> with =
                frames_model_marks(transform_gain(c.frames, steps, c.range), c.model, ChipId::tms5220);
            for (size_t j = static_cast<size_t>(c.range.first); j < with.size(); j++)
                if (!clean(with[j]) && (j <= static_cast<size_t>(c.range.last) || clean(without[j]))) return false;
            return true;
        };
        ASSERT_TRUE(clean(without[static_cast<size_t>(c.range.last) + 1]));
        EXPECT_EQ(frames_loudest_gain(c.frames, c.range, c.model, ChipId::tms5220), c.gain);
        EXPECT_TRUE(reached_clean(c.gain));
        EXPECT_FALSE(reached_clean(c.gain + 1));
    }
}

// On the real words: spt_LARGER's frames 12 to 14 on the player, and every third range of
// three frames of every fifth word on the chip and the player.
TEST(ModelFit, TheLoudestGainOfARangeOfARealWordLeavesTheFramesAfterItClean) {
    const std::vector<std::string> paths = real_chain_paths();
    if (paths.empty()) GTEST_SKIP() << "no real chains here";
    int ranges = 0;
    for (size_t w = 0; w < paths.size(); w++) {
        const bool larger = paths[w].ends_with("/spt_LARGER.lpc");
        if (w % 5 != 0 && !larger) continue;
        const std::vector<LpcFrame> frames = load_frames(paths[w]);
        for (PlaybackModel model : {PlaybackModel::chip, PlaybackModel::talkie}) {
            const std::vector<FrameMarks> without = frames_model_marks(frames, model, ChipId::tms5220);
            for (int first = larger ? 11 : 0; first + 2 < static_cast<int>(frames.size()); first += 9) {
                const FrameRange range{first, first + 2};
                const int gain = frames_loudest_gain(frames, range, model, ChipId::tms5220);
                if (larger && model == PlaybackModel::talkie && first == 11) {
                    EXPECT_EQ(gain, 5);  // +7 left frame 15 wrapping
                }
                if (gain == NO_CLEAN_GAIN) continue;
                ranges++;
                const std::vector<FrameMarks> with =
                    frames_model_marks(transform_gain(frames, gain, range), model, ChipId::tms5220);
                for (size_t j = static_cast<size_t>(range.last) + 1; j < with.size(); j++)
                    EXPECT_TRUE(clean(with[j]) || !clean(without[j]))
                        << paths[w] << " frames " << first + 1 << "-" << first + 3 << " on " << model_name(model)
                        << " at " << gain << ": frame " << j + 1;
            }
        }
    }
    EXPECT_GT(ranges, 100);
}
