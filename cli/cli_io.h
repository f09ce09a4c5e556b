// SPDX-License-Identifier: GPL-3.0-or-later
// Command-line input and output of chains: a file name, or "-" for the standard streams.
#pragma once

#include <string>

#include "chain/chip_variant.h"

// Reads FILE, in any format, into the ChainBuffer and opens it as the current chain (the
// ChainInput form in cli/chain_input.h also takes --word, --format and --reverse-bits).
// Prints a one-line message and returns false when the file cannot be read or holds
// several chains; warns when it is longer than a chain can be.
bool cli_load_chain(const std::string& file);

// Writes the first `length` bytes of the ChainBuffer to OUT. Prints a message and
// returns false on failure.
bool cli_write_chain(const std::string& out);

// "brantholm-cli: <text>" on stderr, its control characters written as escapes (\n, \x1b)
// so that a file name cannot move the cursor or forge a line of its own.
void cli_error(const std::string& text);
// `text` with every control character (below 0x20, and 0x7f) written as an escape.
std::string cli_escaped(const std::string& text);

// Flushes standard output: 0, or 1 after "standard output: <reason>".
int cli_flush_standard_output();

// The frames of the open chain as it is written, by kind: energy 0 is silence, a set
// repeat bit a repeated frame, pitch 0 unvoiced, the rest voiced.
struct ChainCounts {
    int frames = 0, voiced = 0, unvoiced = 0, repeated = 0, silence = 0;
};
// Parses the ChainBuffer's bytes in `chip`'s layout and counts its frames.
ChainCounts cli_chain_counts(ChipId chip);
// "N frames (V voiced, U unvoiced, R repeated, S silence), B bytes" of the open chain.
std::string cli_chain_summary(ChipId chip);
