// SPDX-License-Identifier: GPL-3.0-or-later
#include "chain/chain_format.h"

// Holds the current frame, chain and path as globals, and computes a frame's size in bits.
LpcFrame lpc_frame;
ChainBuffer chain_buffer;
char chain_path[CHAIN_PATH_SIZE];

int frame_bit_length(const LpcFrame& frame, ChipId chip) {
    if (frame.energy == SILENCE_ENERGY) return 4;
    int head = 5 + chip_layout(chip).pitch_bits;  // energy, repeat, pitch
    if (frame.repeat != 0) return head;
    // k1..k4 take 5 + 5 + 4 + 4 = 18 bits; k5..k10 add 21, making 39.
    if (frame.pitch == 0) return head + 18;
    return head + 39;
}
