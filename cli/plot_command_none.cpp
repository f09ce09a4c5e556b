// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/plot_command.h"

#include <CLI/CLI.hpp>

// Built without Qt: there is no plot command.
std::function<int()> add_plot_command(CLI::App&, ChainInput&, ChipId&) {
    return [] { return -1; };
}
