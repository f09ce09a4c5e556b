// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering: playing the open chain into memory instead of onto a sound device. The
// samples are exactly those that playback queues, in order: play_chain runs the chip/host
// conversation with a sink that collects each 200-sample buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"

// Plays the open chain from its first byte into `samples` (replacing its contents), read
// as `chip`. Leaves the previous sink selected afterwards. Nothing while no chain is open.
void render_chain(std::vector<uint8_t>& samples, ChipId chip);

// The samples playback would queue for `frames` as a chain of `chip` (from a reset, up to the
// first stop frame; one is added at the end), at volume step `volume`, on a voice of its own:
// neither the open chain nor playback's voice is touched. The unvoiced noise is seeded as a
// playback pass seeds it, so the preview sounds exactly as the chain plays. Any thread.
std::vector<uint8_t> frames_render(const std::vector<LpcFrame>& frames, int volume,
                                   ChipId chip);
