// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a chain to a playback model: the frames that clip or wrap when the model plays
// them are softened, energy step by energy step.
//
// A frame is clean on a model when the samples the model attributes to it neither clip nor
// wrap (FrameMarks clipped and wrapped both 0). Lowering one frame changes the lattice
// state the next frames start from, so frames are fitted in order, each against the sound
// of the frames before it as they stand once fitted.
#pragma once

#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "hardware/playback_model.h"
#include "transform/chain_transforms.h"

// frames_loudest_gain's answer when even the lowest energies clip or wrap on the model.
inline constexpr int NO_CLEAN_GAIN = -15;

// A frame that no lower energy makes clean (its damage comes from the frames before it,
// or it already stands at energy 1) is left as it is.
// Lowers, frame by frame in order, the energy of each frame that clips or wraps on `model`
// by the fewest steps that make it clean there; other frames untouched. Returns the frames changed.
int frames_fit_model(std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip);
// The largest energy gain in index steps (-14..14) for which no frame clips or wraps on `model`.
// NO_CLEAN_GAIN when no gain makes every frame clean; 0 when no frame speaks and all are clean.
int frames_loudest_gain(const std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip);
// The same for a gain given to the frames of `range` alone: the largest for which none of
// them clips or wraps (nor the stop frame, when the range ends the chain).
int frames_loudest_gain(const std::vector<LpcFrame>& frames, FrameRange range, PlaybackModel model, ChipId chip);

// The marks of `frames` played through `model` as a chain of `chip` (stop frame last), one
// per frame read; empty when the frames do not fit in a chain. The brantholm model's noise
// is drawn from a fixed seed, so that the answer is the same on every call.
std::vector<FrameMarks> frames_model_marks(const std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip);
