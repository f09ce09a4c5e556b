// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "chain/chip_variant.h"
#include "cli/chain_input.h"
#include "hardware/playback_model.h"

// Writes the samples that playing FILE as `chip` would queue as an 8-bit unsigned mono WAV;
// with another model, the samples that model_render gives for it (its own span and values).
int cli_render(const ChainInput& input, const std::string& out, int rate, int volume,
               ChipId chip = ChipId::tms5220, PlaybackModel model = PlaybackModel::brantholm);
