#pragma once

#include <string>

// Plays FILE on the default sound device through the wave ring and the playback driver.
int cli_play(const std::string& file, int rate, int volume, bool loop);
