// SPDX-License-Identifier: GPL-3.0-or-later
// The format commands of brantholm-cli: words, convert.
#pragma once

#include <optional>

#include "cli/chain_input.h"

// One line per chain of FILE, in file order: name, bytes, frames, duration at 8000 Hz.
int cli_words(const ChainInput& input);
// Writes the chosen chain (or, with `all`, every chain) of IN to OUT in any format. With
// `to_chip`, every chain, read as input.chip, is first re-quantized to that chip and
// written in its layout; a chain that would no longer fit stops the command before
// anything is written.
int cli_convert(const ChainInput& input, const ChainOutput& output, bool all,
                std::optional<ChipId> to_chip = std::nullopt);
