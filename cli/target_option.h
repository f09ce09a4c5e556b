// SPDX-License-Identifier: GPL-3.0-or-later
// The --target, --allow-clip and --clean-on options of the commands that encode (encode, say).
#pragma once

#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "cli/number_check.h"
#include "encoder/speech_encoder.h"

// Adds --target NAME (the player the chain is made for; talkie implies the tms5220 layout)
// --allow-clip PERCENT (the share of samples that may clip there) and --clean-on TARGET
// (a second player on which nothing may wrap) to `command`.
inline void add_target_options(CLI::App* command, EncoderOptions* options) {
    std::vector<std::string> names;
    for (int i = 0; i < TARGET_COUNT; i++) names.emplace_back(target_name(static_cast<EncoderTarget>(i)));
    command
        ->add_option_function<std::string>(
            "--target", [options](const std::string& name) { target_from_name(name, &options->target); },
            "Player the chain is made for and judged on: chip, talkie (the Arduino player, tms5220 layout) or "
            "brantholm (default " +
                std::string(target_name(options->target)) + ")")
        ->check(CLI::IsMember(names))
        ->type_name("TARGET");
    command
        ->add_option_function<double>(
            "--allow-clip", [options](double percent) { options->allow_clip = percent / 100.0; },
            "Percent of the samples that may clip on the target, for a louder chain (default 0: none)")
        ->check(finite_range(0.0, 100.0))
        ->type_name("PERCENT");
    command
        ->add_option_function<std::string>(
            "--clean-on", [options](const std::string& name) { target_from_name(name, &options->also_clean_on); },
            "A second player on which no frame may wrap either: chip or talkie")
        ->check(CLI::IsMember(std::vector<std::string>{"chip", "talkie"}))
        ->type_name("TARGET");
}
