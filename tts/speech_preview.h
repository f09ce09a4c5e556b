// Sound for listening before a chain is made: the library's own speech and the frames
// through the synthesizer, as 8-bit unsigned mono samples for the wave output.
#pragma once

#include <cstdint>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"

// 16-bit samples as 8-bit unsigned ones centred on 128, at the same rate.
std::vector<uint8_t> speech_to_u8(const std::vector<short>& samples);

// Frames of `chip` (indices of its tables) as the chip says them, 200 samples a frame at the
// chip's rate, through the decoder's target step and the frame synthesizer at the current
// volume, up to the first stop frame (one is added at the end). The synthesizer's state is put back afterwards, so a
// chain that is playing goes on undisturbed.
std::vector<uint8_t> render_frames(const std::vector<LpcFrame>& frames, ChipId chip = ChipId::tms5220);
