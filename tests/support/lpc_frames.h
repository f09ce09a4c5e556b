// SPDX-License-Identifier: GPL-3.0-or-later
// Frames for tests, and the frame table rows they make.
#pragma once

#include <cstdint>
#include <vector>

#include "chain/bit_io.h"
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

// The chain's bytes: `frames` in `chip`'s layout, then the ending, up to the last stored byte.
inline std::vector<uint8_t> chain_bytes_of(const std::vector<LpcFrame>& frames, ChipId chip) {
    std::vector<uint8_t> out(CHAIN_CAPACITY);
    BitWriter writer(out.data(), CHAIN_CAPACITY);
    for (const LpcFrame& f : frames) writer.write_frame(f, chip);
    writer.write(CHAIN_ENDING, CHAIN_ENDING_BITS);
    out.resize(static_cast<size_t>(writer.stored()));
    return out;
}
