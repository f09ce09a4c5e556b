// Command-line input and output of chains: a file name, or "-" for the standard streams.
#pragma once

#include <string>

// Reads FILE into the ChainBuffer and opens it as the current chain. Prints a one-line
// message and returns false when the file cannot be read; warns when it is longer than a
// chain can be.
bool cli_load_chain(const std::string& file);

// Writes the first `length` bytes of the ChainBuffer to OUT. Prints a message and
// returns false on failure.
bool cli_write_chain(const std::string& out);

// "brantholm-cli: <text>" on stderr.
void cli_error(const std::string& text);
