// SPDX-License-Identifier: GPL-3.0-or-later
// Clipping: the synthesizer limits its lattice output to +-61440 (CLIP_LEVEL). A chain
// clips when a sample reaches that limit.
#pragma once

#include <vector>

#include "chain/chain_format.h"
#include "transform/chain_transforms.h"

// The unvoiced excitation is random, so a chain is rendered once per seed 1..CLIP_SEEDS of
// the voice's generator (seed PLAYBACK_NOISE_SEED is the noise playback draws); it clips when
// any of the renderings does.
inline constexpr int CLIP_SEEDS = 4;

// Synthesizes the frames as playback does (from a reset, the stop frame last) and tells
// whether any sample of frames range.first .. range.last + 1 reaches the clip limit (the
// frame after the range still moves from the range's last values). Runs on voices of its
// own: any thread, playback untouched.
bool frames_clip(const std::vector<LpcFrame>& frames, FrameRange range, ChipId chip);

struct LoudestGain {
    bool found;  // false: even the lowest energies clip
    int steps;   // the gain found (0 when there is no speaking frame)
};

// The largest gain in energy steps for which the range and the frame after it do not clip,
// nor any later frame that does not clip without the gain. When it is below the highest
// gain that still changes a frame, one step more clips.
LoudestGain loudest_gain(const std::vector<LpcFrame>& frames, FrameRange range, ChipId chip);
