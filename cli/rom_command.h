// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli rom info | list | build: speech ROM images (rom/speech_rom.h).
#pragma once

#include <string>

#include "chain/chip_variant.h"

namespace CLI {
class App;
}

// Registers "rom" and its sub-commands; each runs from its callback and ends the parse
// with CLI::RuntimeError carrying the exit status (0, or 1 with a message).
void add_rom_command(CLI::App& app);

// What `rom info` prints of the image file at `path`, and `rom list`; `chip` is the layout
// an image without a table is read in. Return the exit status.
int cli_rom_info(const std::string& path, ChipId chip);
int cli_rom_list(const std::string& path, ChipId chip);
