// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli check: where a chain clips or wraps when a playback model plays it.
#pragma once

#include "hardware/model_check.h"

namespace CLI {
class App;
}

// Registers "check"; it runs from the sub-command's callback. Exit status 0 when nothing
// clips or wraps, 2 when something does, 1 on error.
void add_check_command(CLI::App& app);
