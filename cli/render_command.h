#pragma once

#include <string>

#include "cli/chain_input.h"

// Writes the samples that playing FILE would queue as an 8-bit unsigned mono WAV.
int cli_render(const ChainInput& input, const std::string& out, int rate, int volume);
