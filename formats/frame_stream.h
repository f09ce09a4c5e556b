// SPDX-License-Identifier: GPL-3.0-or-later
// Frames of a chain held in memory, read and written the way the chain parser and encoder
// do it, without touching the document's ChainBuffer or FrameTable.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"

struct ChainFrames {
    std::vector<LpcFrame> frames;  // the frames before the stop code, at most 65,536
    bool stopped = false;          // a stop code ended the reading (not the frame limit)
    int64_t stop_end_bit = 0;      // bit after the energy field that ended the reading
};

// Reads frames as chain_parse_all does, in `chip`'s layout: bits past the last byte read
// as 1, at most 65,536 frames.
ChainFrames chain_frames_read(const uint8_t* bytes, int length, ChipId chip);
inline ChainFrames chain_frames_read(const std::vector<uint8_t>& bytes, ChipId chip) {
    return chain_frames_read(bytes.data(), static_cast<int>(bytes.size()), chip);
}

// Writes frames as chain_encode_all does, with the 12-bit ending. Frames that would leave
// no room for the ending inside 65,536 bytes are left out; *dropped (when given) counts
// them.
std::vector<uint8_t> chain_frames_write(const std::vector<LpcFrame>& frames, int* dropped,
                                        ChipId chip);

// What `info` tells of a chain.
struct ChainSummary {
    int frames = 0;           // frames before the stop code
    double seconds_8000 = 0;  // duration of playing at 8000 samples/s: one 200-sample buffer per frame and one for the stop frame
    bool stop_inside = false; // the stop code lies wholly inside the bytes
    int bytes_after_stop = 0; // bytes after the one where the stop code ends
};
ChainSummary chain_summary(const std::vector<uint8_t>& bytes, ChipId chip);

// The stop code lies inside the bytes with at most two bytes after it, as encoders leave
// chains (padding to an even length or a word boundary).
bool chain_ends_cleanly(const std::vector<uint8_t>& bytes, ChipId chip);

// The chain as a player that reads on past its last byte (an array in flash, a ROM) plays
// it the way playback does: followed by the 0xFF bytes a host sends after a chain, up to the
// byte where the stop code they complete ends. The bytes unchanged when the stop code lies
// inside them already, or when no stop code comes within 65,536 frames. *added (when
// given) counts the bytes added.
std::vector<uint8_t> chain_with_stop_code(const std::vector<uint8_t>& bytes, ChipId chip, int* added = nullptr);

// Every byte with its bit order reversed (bit 0 becomes bit 7).
std::vector<uint8_t> bytes_bit_reversed(const std::vector<uint8_t>& bytes);
// A chain that does not end cleanly as it stands but does with its bits reversed: a ROM
// dump stored the other way round.
bool chain_looks_bit_reversed(const std::vector<uint8_t>& bytes, ChipId chip);

// The frame list's row text for frame `index` (0-based), as frame_format_row writes it.
std::string frame_row_text(int index, const LpcFrame& frame);
