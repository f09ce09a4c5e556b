// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "chain/chip_variant.h"
#include "cli/chain_input.h"
#include "hardware/playback_model.h"

// Plays FILE, read as `chip`, on the default sound device through the wave ring and the
// playback driver; with another model, the sound model_render gives.
int cli_play(const ChainInput& input, int rate, int volume, bool loop, ChipId chip = ChipId::tms5220,
             PlaybackModel model = PlaybackModel::brantholm);
