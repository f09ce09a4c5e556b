// The chain document commands of brantholm-cli: list, normalize, info.
#pragma once

#include <string>

#include "chain/chip_variant.h"

// Each reads and writes the chain in `chip`'s frame layout.
int cli_list(const std::string& file, ChipId chip = ChipId::tms5220);
int cli_normalize(const std::string& file, const std::string& out, ChipId chip = ChipId::tms5220);
int cli_info(const std::string& file, ChipId chip = ChipId::tms5220);
