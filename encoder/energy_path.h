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

// A Viterbi search over frames: the states of a speaking frame are its own energy and one
// step either way, each reached by the four cheapest sequences of energies into it, each
// carried with the voice it leaves and the band amplitudes it made; a
// sequence costs the sum over its blocks of ClosedLoop::path_error, and a sample that wraps
// on the target, or clips there beyond options.allow_clip of the samples so far (as
// refine_closed_loop counts them), costs much more. Non-speaking frames keep their energy.
// The other fields of every frame stay; the result does not depend on the number of
// threads of `pool`. Never leaves a sequence that costs more than the one it was given;
// returns the cost of the one it leaves (energy_path_cost).
double choose_energies(std::vector<LpcFrame>& frames, const std::vector<float>& samples, const RefineOptions& options,
                       WorkerPool& pool);

// What the frames cost as the search counts it, played in order from the start of the
// target's voice, with the stop frame after them.
double energy_path_cost(const std::vector<LpcFrame>& frames, const std::vector<float>& samples,
                        const RefineOptions& options);
// The same search over each speaking frame's repeat: a frame that carries its k may repeat
// those in effect instead (39 bits fewer when voiced, 18 when unvoiced), where the frame
// before is speaking with the same voicing and options.allow_repeat; it does when that
// sequence sounds no worse, the bits saved counted a little.
double choose_repeats(std::vector<LpcFrame>& frames, const std::vector<float>& samples, const RefineOptions& options,
                      WorkerPool& pool);
