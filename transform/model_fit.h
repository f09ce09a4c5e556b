// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a chain to a playback model: the frames that clip or wrap when the model plays
// them are softened, energy step by energy step.
//
// A frame is clean on a model when the samples the model attributes to it neither clip nor
// wrap (FrameMarks clipped and wrapped both 0), as frames_model_marks (and so `check` and
// the editor's marks) count them. A frame's sound depends on it and on the frames before it
// (the energy still moving from the frame before, the lattice state they left), so frames
// are fitted in order, each against the sound of the frames before it as they stand once
// fitted.
#pragma once

#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "hardware/playback_model.h"
#include "synth/synth_voice.h"
#include "transform/chain_transforms.h"

// frames_loudest_gain's answer when even the lowest energies clip or wrap on the model.
inline constexpr int NO_CLEAN_GAIN = -15;

// The seed of the brantholm model's noise whenever marks are read for fitting or judging:
// playback's own.
inline constexpr unsigned MODEL_MARK_SEED = PLAYBACK_NOISE_SEED;

// How many frames before a dirty frame the fit may lower for it.
inline constexpr int FIT_REACH = 8;

// A frame the fit could not make clean: even with it and the `reach` frames before it at
// energy 1 it clips or wraps (its own coefficients make the lattice ring past full scale,
// or the damage comes from further back).
struct FrameLeft {
    int frame = 0;      // 0-based; the frame count for the stop frame
    FrameMarks marks;   // as the model plays it once fitted
    int reach = 0;      // the frames before it that the fit tried lowering
};

struct ModelFit {
    int changed = 0;              // frames whose energy was lowered
    std::vector<FrameLeft> left;  // the frames still dirty, in order
};

// Lowers energies until every frame is clean on `model`, in the fewest steps it finds:
// a dirty frame is first lowered by the fewest steps that make it clean; when no energy of
// its own does, the frames before it are lowered too (the frame before, then the one before
// that, up to FIT_REACH frames back), the cheapest change in energy steps that makes them
// all clean, each then raised again as far as they stay clean. Other frames and every other
// field are untouched; the frames that stay dirty are listed.
ModelFit frames_fit_model(std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip);
// The largest energy gain in index steps (-14..14) for which no frame clips or wraps on `model`.
// NO_CLEAN_GAIN when no gain makes every frame clean; 0 when no frame speaks and all are clean.
int frames_loudest_gain(const std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip);
// The same for a gain given to the frames of `range` alone: the largest for which none of
// them clips or wraps (nor the stop frame, when the range ends the chain) and no later frame
// that played clean without the gain clips or wraps with it (the gain reaches them through
// the energy and the lattice state the range hands on).
int frames_loudest_gain(const std::vector<LpcFrame>& frames, FrameRange range, PlaybackModel model, ChipId chip);

// The marks of `frames` played through `model` as a chain of `chip` (stop frame last), one
// per frame read; empty when the frames do not fit in a chain. The brantholm model's noise
// is drawn from MODEL_MARK_SEED, so that the answer is the same on every call.
std::vector<FrameMarks> frames_model_marks(const std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip);
// The same for a chain's bytes as they stand.
std::vector<FrameMarks> bytes_model_marks(const std::vector<uint8_t>& bytes, PlaybackModel model, ChipId chip);
