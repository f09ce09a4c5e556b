// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli transform: speed, pitch and gain of a chain, on every frame or a range.
#pragma once

#include <CLI/CLI.hpp>

// Adds the "transform" sub-command to `app`; it runs when parsed and ends the parse with
// its exit status.
void add_transform_command(CLI::App& app);
