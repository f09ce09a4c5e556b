// The format commands of brantholm-cli: words, convert.
#pragma once

#include "cli/chain_input.h"

// One line per chain of FILE, in file order: name, bytes, frames, duration at 8000 Hz.
int cli_words(const ChainInput& input);
// Writes the chosen chain (or, with `all`, every chain) of IN to OUT in any format.
int cli_convert(const ChainInput& input, const ChainOutput& output, bool all);
