// SPDX-License-Identifier: GPL-3.0-or-later
// One voice of any playback model, played frame by frame. Its state between two frames is
// a value: a candidate for a frame is tried on a copy and the original plays on.
//
// Played over a chain's frames and then its stop frame, it gives frame for frame the marks
// that model_render gives for the chain the same frames are written to (frames_model_marks):
// the chip and the talkie players read the frame's fields as their parsers do, and the
// synthesizer's noise starts from the seed frames_model_marks uses.
#pragma once

#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "hardware/chip_voice.h"
#include "hardware/playback_model.h"
#include "hardware/talkie_voice.h"
#include "synth/synth_voice.h"

struct ModelVoice {
    PlaybackModel model;
    ChipVoice chip_voice;      // model chip
    TalkieVoice talkie_voice;  // models talkie and talkie32
    SynthVoice synth_voice;    // model brantholm

    ModelVoice(PlaybackModel playback, ChipId chip);
};

// The stop frame every chain ends with.
LpcFrame stop_frame();

// Plays `frame` on from the voice's state (the stop frame as the chain's last) and returns
// what it did there.
FrameMarks model_voice_frame(ModelVoice& voice, const LpcFrame& frame);

// The marks of `frames` and then the stop frame, one per frame: those of frames_model_marks.
std::vector<FrameMarks> model_voice_marks(const std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip);

inline bool marks_clean(const FrameMarks& m) { return m.clipped == 0 && m.wrapped == 0; }
