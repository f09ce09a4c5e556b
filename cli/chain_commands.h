// The chain document commands of brantholm-cli: list, normalize, info.
#pragma once

#include <string>

#include "chain/chip_variant.h"
#include "cli/chain_input.h"

// Each reads and writes the chain in `chip`'s frame layout.
int cli_list(const ChainInput& input, ChipId chip = ChipId::tms5220);
int cli_normalize(const ChainInput& input, const std::string& out, ChipId chip = ChipId::tms5220);
int cli_info(const ChainInput& input, ChipId chip = ChipId::tms5220);
