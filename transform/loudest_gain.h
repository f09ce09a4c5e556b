// SPDX-License-Identifier: GPL-3.0-or-later
// The loudest gain a range of frames takes, as one player or another plays it: the one
// search "Le plus fort sans saturer" and transform --loudest both go through.
#pragma once

#include <optional>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "hardware/playback_model.h"
#include "transform/clip_check.h"

// The largest gain in energy steps for the frames of `range`: without a model, where the
// synthesizer's clip check finds no clipping (loudest_gain); on `model`, where no frame of
// the range (nor the stop frame after a range that ends the chain) clips or wraps
// (frames_loudest_gain). On either, no later frame that plays clean without the gain
// clips or wraps with it. found is false when even the lowest energies clip or wrap.
LoudestGain loudest_gain_on(const std::vector<LpcFrame>& frames, FrameRange range,
                            std::optional<PlaybackModel> model, ChipId chip);
