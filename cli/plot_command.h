// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli plot: the sound view's picture of a chain as a PNG, without a window.
#pragma once

#include <functional>

#include "chain/chip_variant.h"

namespace CLI {
class App;
}
struct ChainInput;

// Registers the "plot" sub-command, reading its chain through the shared `input` and
// `chip` options; the function returned runs it after parsing and gives its exit status,
// or -1 when another sub-command was given.
std::function<int()> add_plot_command(CLI::App& app, ChainInput& input, ChipId& chip);
