// SPDX-License-Identifier: GPL-3.0-or-later
// The chain input and output every command shares: FILE in any format with --word,
// --format and --reverse-bits; OUT in any format with --to and --name. A command adds them
// with one call each and reads or writes through the functions below.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "formats/vocabulary.h"

struct ChainInput {
    std::string file;           // FILE, or "-" for standard input
    std::string word;           // --word NAME: the chain of a vocabulary
    std::string format;         // --format FORMAT: empty reads the format from the content
    bool reverse_bits = false;  // --reverse-bits: every byte read with its bit order reversed
    ChipId chip = ChipId::tms5220;  // the chip the command reads with (its --chip); frame text
                                    // naming another chip is refused with a hint
};

// Adds FILE (the command's next positional argument), --word, --format and --reverse-bits.
void add_chain_input(CLI::App* command, ChainInput& input,
                     const std::string& help = "Chain file in any format, or - for standard input");

// Reads every chain of FILE, bits reversed when asked, and prints the reader's warnings.
// Prints a one-line message and returns false when FILE cannot be read.
bool cli_read_vocabulary(const ChainInput& input, Vocabulary* vocabulary);
// The chain --word names, or the only chain. A vocabulary without --word, or a --word that
// names no chain, is an error that says how many chains there are and how to list them.
// Warns when the chain reads cleanly only with its bits reversed.
bool cli_pick_chain(const ChainInput& input, const Vocabulary& vocabulary, NamedChain* chain);
// When FILE (not standard input) is a container that tells the chip its words are spoken
// with (a speech ROM image), sets *chip to it and returns true; else leaves *chip.
bool cli_image_chip(const ChainInput& input, ChipId* chip);
// Reads the chosen chain of FILE into the ChainBuffer and opens it as the current chain.
bool cli_load_chain(const ChainInput& input);

struct ChainOutput {
    std::string out;   // OUT, or "-" for standard output
    std::string to;    // --to FORMAT: empty takes the format from OUT's extension (raw without one)
    std::string name;  // --name NAME: the array name; empty takes the chain's name
    bool as_is = false;  // --as-is: a chain without a stop code is written without one in the formats a player reads
};

// Adds OUT (the command's next positional argument), --to, --name and --as-is.
void add_chain_output(CLI::App* command, ChainOutput& output,
                      const std::string& help = "Output file (format from --to or its extension), or - for standard output");

// The format OUT is written in: --to, else OUT's extension, else raw bytes. Prints a
// message and returns false for an unknown --to.
bool cli_output_format(const ChainOutput& output, ChainFormat* format);
// Writes one chain to OUT in its format, named --name or `name`. Raw is the bytes exactly.
// Frame text and array comments read the frames in `chip`'s layout. In a format a player
// reads on past the chain's end (C, Arduino), a chain without a stop code gets the 0xFF
// bytes that complete one, unless --as-is; a warning says which.
bool cli_write_output(const ChainOutput& output, const std::vector<uint8_t>& bytes, const std::string& name,
                      ChipId chip = ChipId::tms5220);
// Writes the ChainBuffer's bytes the same way.
bool cli_write_output_chain(const ChainOutput& output, const std::string& name, ChipId chip = ChipId::tms5220);
// Writes several chains: one file holding them all when OUT is a C, Arduino or Python file;
// else into the folder OUT (made when missing), one file per chain named after it with the
// extension of the format (--to, raw by default). Chains without a stop code as above.
bool cli_write_outputs(const ChainOutput& output, const std::vector<NamedChain>& chains,
                       ChipId chip = ChipId::tms5220);
