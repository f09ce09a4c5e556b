// SPDX-License-Identifier: GPL-3.0-or-later
// Chains for the benchmarks, built through the encoder.
#pragma once

#include <cstring>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"

// `frames` voiced frames (50 bits each, 49 on a 5-bit-pitch chip, every index varied) as
// the open chain, in `chip`'s layout.
inline void make_voiced_chain(int frames, ChipId chip) {
    std::strcpy(chain_path, "bench.lpc");
    for (int i = 0; i < frames; i++) {
        lpc_frame = LpcFrame{};
        lpc_frame.energy = 1 + i % 14;
        lpc_frame.pitch = 1 + i % chip_layout(chip).pitch_max;
        for (int k = 1; k <= 10; k++) lpc_frame.k[k] = (i * 7 + k) % (K_MAX[k] + 1);
        frame_format_row(i);
    }
    frame_table.frame_count = frames;
    chain_encode_all(chip);
}

// As many voiced frames as a 65,536-byte chain holds.
inline constexpr int FULL_CHAIN_VOICED_FRAMES = CHAIN_FRAME_BITS_MAX / 50;
