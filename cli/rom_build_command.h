// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli rom build: a speech ROM image from words.
#pragma once

#include <string>
#include <vector>

#include "rom/rom_build.h"

namespace CLI {
class App;
}

// The words named by WORDS arguments, in order: a folder (its chain files by name, each
// in any format), a list file (".list": lines "NAME = FILE" or "FILE", "#" comments, files
// relative to the list), or a file in any format (every chain, with its names and
// aliases). Chains are read in `chip`'s layout. A prefix ending in "_" that every word
// taken from a file's own name or chain names shares ("spt_") is dropped unless
// `keep_names`. Prints a message and returns false when one cannot be read.
bool cli_rom_words(const std::vector<std::string>& args, ChipId chip, bool keep_names, std::vector<RomSource>* words);

// Registers "build" under `rom`.
void add_rom_build_command(CLI::App& rom);
