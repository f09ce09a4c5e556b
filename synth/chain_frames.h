// Frames of a chain as the chip takes them from the bytes the host sends: in the chain's
// bit order, with 0xFF bytes past the chain's end, so that a stop frame always comes.
#pragma once

#include <cstdint>

#include "chain/chip_variant.h"

struct ChainFrameReader {
    const uint8_t* bytes;
    int64_t length;
    int64_t pos = 0;  // next byte to load
    int count = 0;    // bits taken from `shift`, 0..7
    int shift = 0;
    int pitch_bits = 6;  // the chip's pitch field

    ChainFrameReader(const uint8_t* b, int64_t n, ChipId chip = ChipId::tms5220)
        : bytes(b), length(n), pitch_bits(chip_layout(chip).pitch_bits) {}
    int read_bits(int n);
    // The next frame's indices, read as the chip's decoder reads them (k[1..10]; a non-speaking
    // frame has repeat 1 and pitch 0). Returns its energy index; 15 is the stop frame.
    int next_frame(int& repeat, int& pitch, int* k);
};
