// SPDX-License-Identifier: GPL-3.0-or-later
// Frames to chain bytes without touching the open chain: for previews of a transform
// before it becomes the document (synth/chain_render.h gives their sound).
#pragma once

#include <cstdint>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"

// The chain bytes the frames make in `chip`'s layout, ending in the 12-bit stop sequence,
// as chain_frames_write writes them, but all or nothing: false (and no bytes) when they do
// not fit in 65,536 bytes.
bool frames_to_bytes(const std::vector<LpcFrame>& frames, std::vector<uint8_t>& bytes,
                     ChipId chip);
