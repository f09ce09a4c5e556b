// Command-line input and output of chains: a file name, or "-" for the standard streams.
#pragma once

#include <string>

// Reads FILE, in any format, into the ChainBuffer and opens it as the current chain (the
// ChainInput form in cli/chain_input.h also takes --word, --format and --reverse-bits).
// Prints a one-line message and returns false when the file cannot be read or holds
// several chains; warns when it is longer than a chain can be.
bool cli_load_chain(const std::string& file);

// Writes the first `length` bytes of the ChainBuffer to OUT. Prints a message and
// returns false on failure.
bool cli_write_chain(const std::string& out);

// "brantholm-cli: <text>" on stderr.
void cli_error(const std::string& text);
