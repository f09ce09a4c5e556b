// SPDX-License-Identifier: GPL-3.0-or-later
// Chains for the analysis tests, made through the frame table and the encoder.
#pragma once

#include <cstring>
#include <vector>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"
#include "tests/support/lpc_frames.h"

// The frames as the open chain, encoded as the editor writes it; rows parsed back.
inline void open_frames(const std::vector<LpcFrame>& frames) {
    std::strcpy(chain_path, "test.lpc");
    set_rows(frames);
    chain_encode_all(ChipId::tms5220);
    chain_parse_all(ChipId::tms5220);
}

// A voiced frame with a nearly flat filter: every k at the table entry nearest 0.
inline LpcFrame flat_voiced(int energy, int pitch) {
    return make_frame(energy, 0, pitch, {23, 9, 8, 6, 7, 6, 6, 3, 3, 3});
}
