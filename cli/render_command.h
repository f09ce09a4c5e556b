#pragma once

#include <string>

#include "chain/chip_variant.h"
#include "cli/chain_input.h"

// Writes the samples that playing FILE as `chip` would queue as an 8-bit unsigned mono WAV.
int cli_render(const ChainInput& input, const std::string& out, int rate, int volume,
               ChipId chip = ChipId::tms5220);
