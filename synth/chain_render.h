// Rendering: playing the open chain into memory instead of onto a sound device. The
// samples are exactly those that playback queues, in order: play_chain runs the chip/host
// conversation with a sink that collects each 200-sample buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "chain/chip_variant.h"

// Plays the open chain from its first byte into `samples` (replacing its contents), read
// as `chip`. Leaves the previous sink selected afterwards. Nothing while no chain is open.
void render_chain(std::vector<uint8_t>& samples, ChipId chip = ChipId::tms5220);
