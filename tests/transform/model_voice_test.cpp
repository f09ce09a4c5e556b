// SPDX-License-Identifier: GPL-3.0-or-later
// A model's voice played frame by frame marks every frame as the model's render of the
// written chain does: the fit and the loudest-gain search judge what `check` judges.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/transform/transform_test_util.h"
#include "transform/model_fit.h"
#include "transform/model_voice.h"

namespace {

const PlaybackModel MODELS[] = {PlaybackModel::chip, PlaybackModel::talkie, PlaybackModel::talkie32,
                                PlaybackModel::brantholm};

// Frame for frame the same clipped and wrapped counts; returns the frames marked dirty.
int expect_same_marks(const std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip, const std::string& what) {
    const std::vector<FrameMarks> judged = frames_model_marks(frames, model, chip);
    const std::vector<FrameMarks> stepped = model_voice_marks(frames, model, chip);
    EXPECT_EQ(stepped.size(), judged.size()) << what;
    int dirty = 0;
    for (size_t j = 0; j < judged.size() && j < stepped.size(); j++) {
        EXPECT_EQ(stepped[j].clipped, judged[j].clipped) << what << " frame " << j;
        EXPECT_EQ(stepped[j].wrapped, judged[j].wrapped) << what << " frame " << j;
        dirty += !marks_clean(judged[j]);
    }
    return dirty;
}

}  // namespace

TEST(ModelVoice, MarksEveryFrameAsTheRenderOfTheWrittenChainDoes) {
    int dirty = 0;
    for (const std::string& name : DEMO_CHAINS)
        for (PlaybackModel model : MODELS)
            for (ChipId chip : {ChipId::tms5220, ChipId::tms5200, ChipId::tms5100})
                for (int gain : {0, 4, 9}) {
                    std::vector<LpcFrame> frames = load_frames(std::string(BRANTHOLM_LPC) + "/" + name + ".lpc", chip);
                    frames = transform_gain(frames, gain, whole_chain(frames));
                    dirty += expect_same_marks(frames, model, chip,
                                               name + " +" + std::to_string(gain) + " on " + model_name(model) + " as " +
                                                   chip_name(chip));
                }
    EXPECT_GT(dirty, 100);  // clean and dirty frames alike
    for (const std::string& path : real_chain_paths())
        for (PlaybackModel model : MODELS)
            for (ChipId chip : {ChipId::tms5220, ChipId::tms5200})
                expect_same_marks(load_frames(path, chip), model, chip, path + " on " + model_name(model));
}
