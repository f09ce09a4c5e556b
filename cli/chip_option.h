// SPDX-License-Identifier: GPL-3.0-or-later
// The --chip option of the commands that read or write chains: one line per command.
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "chain/chip_variant.h"

// Adds `flag` NAME to `command`, NAME one of the chips' command-line names; the choice
// lands in *chip, which keeps its value (tms5220 normally) when the option is absent.
inline CLI::Option* add_chip_option(CLI::App* command, ChipId* chip, const std::string& flag = "--chip",
                                    const std::string& what = "Chip whose frame layout and tables the chain is read with") {
    std::vector<std::string> names;
    for (ChipId c : CHIP_ORDER) names.emplace_back(chip_name(c));
    return command
        ->add_option_function<std::string>(
            flag, [chip](const std::string& name) { chip_from_name(name, chip); },
            what + " (default " + std::string(chip_name(*chip)) + ")")
        ->check(CLI::IsMember(names))
        ->type_name("CHIP");
}
