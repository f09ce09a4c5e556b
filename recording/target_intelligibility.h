// SPDX-License-Identifier: GPL-3.0-or-later
// How intelligible an encoding is as its target plays it: the estimate that the summaries
// of encode, say and the import dialog give.
#pragma once

#include <string>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "encoder/target_voice.h"

// How intelligible the frames are as the target plays them: the short-time objective
// intelligibility (recording/stoi.h) of their sound there against `speech`, the samples they
// were encoded from (8000 samples/s; `trimmed_front` frames of it dropped before the
// first frame). Below 0 when the speech is too short to be measured (under about 0.4 s).
double target_intelligibility(const std::vector<float>& speech, const std::vector<LpcFrame>& frames,
                              EncoderTarget target, ChipId chip, int trimmed_front = 0);
// "estimated intelligibility 0.81 on chip"; "" when `intelligibility` is below 0.
std::string intelligibility_summary(double intelligibility, EncoderTarget target);
