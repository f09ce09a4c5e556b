// SPDX-License-Identifier: GPL-3.0-or-later
// Sound that is not the open chain (a transform's preview, a recording to compare with) on
// a wave-out device of its own, beside the wave ring: 8-bit unsigned mono samples queued
// as one buffer. Every function runs on the window thread; the device hands the buffer
// back on its own thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Stops what this player plays and starts `samples` at `rate` samples/s. False, with the
// system's reason, when the device does not open.
bool sample_play(std::vector<uint8_t> samples, int rate, std::string& error);
// Stops at once; nothing when nothing plays.
void sample_stop();
// The buffer is still being played.
bool sample_playing();
