#pragma once

#include <string>

// Writes the samples that playing FILE would queue as an 8-bit unsigned mono WAV.
int cli_render(const std::string& file, const std::string& out, int rate, int volume);
