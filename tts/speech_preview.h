// SPDX-License-Identifier: GPL-3.0-or-later
// Sound for listening before a chain is made: the library's own speech as 8-bit unsigned
// mono samples for the wave output (synth/chain_render.h gives the frames' sound).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// 16-bit samples as 8-bit unsigned ones centred on 128, at the same rate.
std::vector<uint8_t> speech_to_u8(const std::vector<short>& samples);
