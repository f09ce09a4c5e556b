// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli say and voices: text into chains through the speech library.
#pragma once

#include <CLI/CLI.hpp>

// Registers "say TEXT OUT" (and "say --from-file WORDS --all OUTDIR"). Its callback ends
// the parse with CLI::RuntimeError carrying the exit status, which CLI11_PARSE returns.
void add_say_command(CLI::App& app);

// Registers "voices", which lists the speech library's voices and variants.
void add_voices_command(CLI::App& app);
