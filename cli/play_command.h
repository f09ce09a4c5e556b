#pragma once

#include <string>

#include "chain/chip_variant.h"
#include "cli/chain_input.h"

// Plays FILE, read as `chip`, on the default sound device through the wave ring and the
// playback driver.
int cli_play(const ChainInput& input, int rate, int volume, bool loop, ChipId chip = ChipId::tms5220);
