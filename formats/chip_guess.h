// SPDX-License-Identifier: GPL-3.0-or-later
// Which pitch width a chain of unknown origin was made for, from the whole chain: where
// each layout finds its stop code, and how much like speech each reading is.
//
// Threads: touches only the bytes it is given; any thread.
#pragma once

#include <cstdint>
#include <vector>

#include "chain/chip_variant.h"

// How far `chip`'s reading of the chain is from speech: the mean step of the pitch index
// between neighbouring voiced frames, over the width of the pitch field (a voice moves by
// a few hundredths of it from frame to frame; fields read in the wrong layout are at
// random, about a third apart). -1 when the reading has fewer than four such steps.
double pitch_roughness(const std::vector<uint8_t>& bytes, ChipId chip);

struct ChipGuess {
    ChipId chip;        // the chip the chain reads as: `now`, or the other width's chip
    bool both_clean;    // both widths end cleanly: the readings' plausibility decided
};
// The chip the chain was made for, given the document's chip `now`: the other pitch width's
// chip (TMS5220 for 6 bits, the first 5-bit chip for 5) when only it ends cleanly, or when
// both end cleanly and only its reading moves like a voice (the other's jumps about, or
// has too few voiced steps to say); `now` otherwise.
ChipGuess chain_chip_guess(const std::vector<uint8_t>& bytes, ChipId now);
