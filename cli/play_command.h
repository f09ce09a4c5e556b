#pragma once

#include <string>

#include "cli/chain_input.h"

// Plays FILE on the default sound device through the wave ring and the playback driver.
int cli_play(const ChainInput& input, int rate, int volume, bool loop);
