// SPDX-License-Identifier: GPL-3.0-or-later
// The --model option of the commands that play or measure a chain: which player's sound
// they give (hardware/playback_model.h). One line per command.
#pragma once

#include <string>

#include <CLI/CLI.hpp>

#include "chain/chip_variant.h"
#include "cli/cli_io.h"
#include "hardware/playback_model.h"

// Adds --model NAME to `command`, NAME one of the models' command-line names; the choice
// lands in *model, which keeps its value (brantholm normally) when the option is absent.
inline CLI::Option* add_model_option(CLI::App* command, PlaybackModel* model,
                                     const std::string& what = "Player whose sound the command gives") {
    std::vector<std::string> names;
    for (int i = 0; i < MODEL_COUNT; i++) names.emplace_back(model_name(static_cast<PlaybackModel>(i)));
    return command
        ->add_option_function<std::string>(
            "--model", [model](const std::string& name) { model_from_name(name, model); },
            what + ": " + model_name_list(", ") + " (default " + std::string(model_name(*model)) + ")")
        ->check(CLI::IsMember(names))
        ->type_name("MODEL");
}

inline bool model_is_talkie(PlaybackModel model) {
    return model == PlaybackModel::talkie || model == PlaybackModel::talkie32;
}

// The talkie players read only the tms5220 layout: another --chip with them is refused,
// so that no chain is silently read in a layout it was not made for.
inline bool model_chip_valid(PlaybackModel model, ChipId chip) {
    if (!model_is_talkie(model) || chip == ChipId::tms5220) return true;
    cli_error(std::string("--model ") + model_name(model) + " plays chains in the tms5220 layout; --chip " +
              chip_name(chip) + " cannot be used with it");
    return false;
}
