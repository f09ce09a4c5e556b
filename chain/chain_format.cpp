// SPDX-License-Identifier: GPL-3.0-or-later
#include "chain/chain_format.h"

#include "chain/bit_io.h"

LpcFrame lpc_frame;
ChainBuffer chain_buffer;
char chain_path[CHAIN_PATH_SIZE];

int frame_bit_length(const LpcFrame& frame, ChipId chip) {
    const int* width = chip_layout(chip).field_bits;
    int bits = 0;
    // Written fields are a prefix of the layout: a repeated frame sums 4 + 1 + 6 = 11, or 10 with
    // 5-bit pitch.
    for (int field = 0; field < BitWriter::written_fields(frame); field++) bits += width[field];
    return bits;
}
