// SPDX-License-Identifier: GPL-3.0-or-later
#include "transform/frame_bytes.h"

#include <utility>

#include "formats/frame_stream.h"

// Refuses too many frames before writing and discards the result if any were dropped, so `bytes`
// holds the whole chain or nothing.
bool frames_to_bytes(const std::vector<LpcFrame>& frames, std::vector<uint8_t>& bytes, ChipId chip) {
    bytes.clear();
    if (frames.size() > static_cast<size_t>(CHAIN_CAPACITY)) return false;
    int dropped = 0;
    std::vector<uint8_t> written = chain_frames_write(frames, &dropped, chip);
    if (dropped > 0) return false;
    bytes = std::move(written);
    return true;
}
