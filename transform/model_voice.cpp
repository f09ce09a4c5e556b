// SPDX-License-Identifier: GPL-3.0-or-later
#include "transform/model_voice.h"

#include "transform/model_fit.h"

ModelVoice::ModelVoice(PlaybackModel playback, ChipId chip) : model(playback), synth_voice(chip) {
    if (model == PlaybackModel::brantholm) {
        synth_voice.noise = VoiceNoise::seeded(MODEL_MARK_SEED);
        synth_voice.chip = chip;
        synth_voice.reset();
    } else if (model == PlaybackModel::chip) {
        chip_voice_start(chip_voice, chip);
        // The lead-in runs before frame 0 with an empty output, so nothing it does counts in a
        // frame's marks.
        chip_voice_lead_in(chip_voice, ChipOutput{});
    } else {
        // Both talkie and talkie32 end up here; the flag tells them apart.
        talkie_voice_start(talkie_voice, model == PlaybackModel::talkie);
    }
}

LpcFrame stop_frame() {
    LpcFrame stop{};
    stop.energy = STOP_ENERGY;
    return stop;
}

// Advances `voice` in place, so a caller only trying a frame must pass a copy, as played() in
// model_fit.cpp does.
FrameMarks model_voice_frame(ModelVoice& voice, const LpcFrame& frame) {
    FrameMarks marks;
    if (voice.model == PlaybackModel::brantholm) {
        voice.synth_voice.set_targets(frame);
        int32_t u[FRAME_SAMPLES];
        // Only the clip count is filled in for this model; wrapped keeps its initial value.
        marks.clipped = voice.synth_voice.frame(u);
    } else if (voice.model == PlaybackModel::chip) {
        chip_voice_frame(voice.chip_voice, frame, ChipOutput{nullptr, nullptr, &marks});
    } else {
        talkie_voice_frame(voice.talkie_voice, frame, nullptr, nullptr, &marks);
    }
    return marks;
}

std::vector<FrameMarks> model_voice_marks(const std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip) {
    ModelVoice voice(model, chip);
    std::vector<FrameMarks> marks;
    marks.reserve(frames.size() + 1);
    for (const LpcFrame& f : frames) {
        // A stop code among the frames ends the chain early: with one at index 1 of three frames,
        // the result holds two marks, frame 0 and the stop frame.
        if (f.energy == STOP_ENERGY) break;
        marks.push_back(model_voice_frame(voice, f));
    }
    marks.push_back(model_voice_frame(voice, stop_frame()));
    return marks;
}
