// SPDX-License-Identifier: GPL-3.0-or-later
// The chain document commands of brantholm-cli: list, normalize, info.
#pragma once

#include <string>

#include "chain/chip_variant.h"
#include "cli/chain_input.h"
#include "hardware/playback_model.h"

// Each reads and writes the chain in `chip`'s frame layout.
int cli_list(const ChainInput& input, ChipId chip = ChipId::tms5220);
int cli_normalize(const ChainInput& input, const std::string& out, ChipId chip = ChipId::tms5220);
// With `model`, info adds what that player does with the chain (frames that clip or wrap).
int cli_info(const ChainInput& input, ChipId chip = ChipId::tms5220, const PlaybackModel* model = nullptr);
