// SPDX-License-Identifier: GPL-3.0-or-later
// The speaking frames' energies chosen jointly over the whole chain, after the closed loop
// has chosen their other indices: a frame's energy is where the target's voice starts the
// next frame from (the chip and the synthesizer move from one frame's targets to the next
// during the frame), and the band envelopes' rise and fall over a few hundred milliseconds
// are what the ear follows.
#pragma once

#include <vector>

#include "chain/chain_format.h"
#include "encoder/closed_loop.h"

// A Viterbi search over frames: the states of a speaking frame are its energies within
// ENERGY_REACH of the one it has, each carried with the voice the best sequence of energies
// into it leaves and the band amplitudes that sequence made; a sequence costs the sum over
// its blocks of ClosedLoop::path_error, and a sample that wraps on the target, or clips
// there beyond options.allow_clip of the samples so far (as refine_closed_loop counts
// them), costs much more. Non-speaking frames keep
// their energy. The other fields of every frame stay; the result does not depend on the
// number of threads of `pool`. Never leaves a sequence that costs more than the one it was
// given; returns the cost of the one it leaves (energy_path_cost).
double choose_energies(std::vector<LpcFrame>& frames, const std::vector<float>& samples, const RefineOptions& options,
                       WorkerPool& pool);

// What the frames cost as the search counts it, played in order from the start of the
// target's voice, with the stop frame after them.
double energy_path_cost(const std::vector<LpcFrame>& frames, const std::vector<float>& samples,
                        const RefineOptions& options);
