// Frames to sound and to chain bytes without touching the open chain: for previews of a
// transform before it becomes the document.
#pragma once

#include <cstdint>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"

// The chain bytes the frames make in `chip`'s layout, ending in the 12-bit stop sequence,
// exactly as the chain encoder writes them. False when they do not fit in 65,536 bytes.
bool frames_to_bytes(const std::vector<LpcFrame>& frames, std::vector<uint8_t>& bytes,
                     ChipId chip = ChipId::tms5220);

// The samples playback would queue for the frames (from a reset, the stop frame last), at
// volume step `volume`. The synthesizer's state is as it was afterwards.
std::vector<uint8_t> frames_render(const std::vector<LpcFrame>& frames, int volume,
                                   ChipId chip = ChipId::tms5220);
