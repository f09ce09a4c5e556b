// SPDX-License-Identifier: GPL-3.0-or-later
// Frames for tests, and the frame table rows they make.
#pragma once

#include <vector>

#include "chain/chain_format.h"
#include "chain/frame_table.h"

inline LpcFrame make_frame(int energy, int repeat, int pitch, std::vector<int> k = {}) {
    LpcFrame f{};
    f.energy = energy;
    f.repeat = repeat;
    f.pitch = pitch;
    for (size_t i = 0; i < k.size() && i < 10; i++) f.k[i + 1] = k[i];
    return f;
}

// Formats `frames` as rows 0, 1, ... of the table.
inline void set_rows(const std::vector<LpcFrame>& frames) {
    for (size_t i = 0; i < frames.size(); i++) {
        lpc_frame = frames[i];
        frame_format_row(static_cast<int>(i));
    }
    frame_table.frame_count = static_cast<int32_t>(frames.size());
}
