// SPDX-License-Identifier: GPL-3.0-or-later
// Judging a gain given to a range of frames by every frame it reaches.
//
// A gain given to frames first..last changes their sound and that of every frame after
// them: the frame after the range starts from the range's last energy, and the lattice
// carries the range's sound on into the frames that follow.
#pragma once

#include <vector>

#include "hardware/playback_model.h"
#include "transform/chain_transforms.h"

// Whether the gain leaves the chain clean where it reaches, from the marks of the chain
// without the gain and with it (one per frame, the stop frame last): frames range.first up
// to range.last + `after` play clean (and the stop frame when the range ends the chain),
// and every later frame that played clean without the gain plays clean with it.
bool gain_reach_clean(const std::vector<FrameMarks>& without, const std::vector<FrameMarks>& with, FrameRange range,
                      int after);
