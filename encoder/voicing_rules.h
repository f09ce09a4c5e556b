// SPDX-License-Identifier: GPL-3.0-or-later
// Which frames are voiced, and how the voicing changes between frames.
#pragma once

#include <vector>

#include "chain/chain_format.h"
#include "encoder/closed_loop.h"
#include "encoder/pitch_tracker.h"

// The voicing of frame f from the tracker's estimates, `threshold` being the periodicity
// (0..1) below which a frame is unvoiced and `was_voiced` the decision for the speaking
// frame before (false after silence).
bool frame_voiced(const std::vector<PitchEstimate>& pitch, int f, double threshold, bool was_voiced);

// True when the decision for `p` was a near thing: the closed loop tries both voicings.
bool voicing_close(const PitchEstimate& p, double threshold);

// A run of at most VOICED_ISLAND voiced frames with an unvoiced speaking frame on each side
// becomes unvoiced (its own k1..k4, k5..k10 zero, no repeat; the energy is left to the
// closed loop), and the closed loop no longer tries the other voicing of a frame where that
// would make such a run. For the chip: see the .cpp.
inline constexpr size_t VOICED_ISLAND = 2;
void unvoice_islands(std::vector<LpcFrame>& frames, std::vector<FrameAnalysis>& analysis);

// The open loop's frames around the changes of voicing and of silence, as the chip plays
// them (see the .cpp); `analysis` follows the frames it moves.
void shape_transitions(std::vector<LpcFrame>& frames, std::vector<FrameAnalysis>& analysis);
