// brantholm-cli plot: the sound view's picture of a chain as a PNG, without a window.
#pragma once

#include <functional>

namespace CLI {
class App;
}

// Registers the "plot" sub-command; the function returned runs it after parsing and
// gives its exit status, or -1 when another sub-command was given.
std::function<int()> add_plot_command(CLI::App& app);
