// SPDX-License-Identifier: GPL-3.0-or-later
#include "transform/loudest_gain.h"

#include "transform/model_fit.h"

LoudestGain loudest_gain_on(const std::vector<LpcFrame>& frames, FrameRange range,
                            std::optional<PlaybackModel> model, ChipId chip) {
    if (!model) return loudest_gain(frames, range, chip);
    int steps = frames_loudest_gain(frames, range, *model, chip);
    // NO_CLEAN_GAIN (-15) lies below every gain the search can return (at lowest 1 - 14 = -13), so
    // it cannot be mistaken for one.
    return steps == NO_CLEAN_GAIN ? LoudestGain{false, 0} : LoudestGain{true, steps};
}
