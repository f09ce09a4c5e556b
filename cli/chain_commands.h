// The chain document commands of brantholm-cli: list, normalize, info.
#pragma once

#include <string>

#include "cli/chain_input.h"

int cli_list(const ChainInput& input);
int cli_normalize(const ChainInput& input, const std::string& out);
int cli_info(const ChainInput& input);
