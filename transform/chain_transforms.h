// SPDX-License-Identifier: GPL-3.0-or-later
// Transforms of a chain's frames: speed, pitch and gain, on every frame or on a range.
//
// They work on the frames of the open chain (chain_frames) and hand back new frames, which
// chain_set_frames turns into the chain; nothing here touches the document otherwise.
// Values are read and re-quantized through the tables of the chain's chip.
#pragma once

#include <string>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"

inline constexpr double SPEED_MIN = 0.5;
inline constexpr double SPEED_MAX = 2.0;

// Frames first..last (0-based, inclusive) of a chain.
struct FrameRange {
    int first = 0;
    int last = -1;
    int size() const { return last - first + 1; }
};
inline FrameRange whole_chain(const std::vector<LpcFrame>& frames) {
    return {0, static_cast<int>(frames.size()) - 1};
}
// The range lies inside the frames and holds at least one.
bool range_valid(const std::vector<LpcFrame>& frames, FrameRange range);

// Speed 0.5..2 without a change of pitch: output frame j of the range takes the parameters
// at input position j * factor, blended from its two neighbours when both are of the same
// kind, taken from the nearer one otherwise; at 2 every second frame is kept as it stands,
// at 0.5 a blended frame stands between every two. `range` becomes the range's new extent.
std::vector<LpcFrame> transform_speed(const std::vector<LpcFrame>& frames, double factor, FrameRange* range,
                                      ChipId chip);

// Voiced frames' periods divided by 2^(semitones / 12), each to the nearest period of the
// pitch table; periods past the table's ends take its shortest or longest one.
std::vector<LpcFrame> transform_pitch(const std::vector<LpcFrame>& frames, double semitones, FrameRange range,
                                      ChipId chip);

// Every voiced frame of the range takes pitch index `pitch` (1..pitch_max of the chip).
std::vector<LpcFrame> transform_monotone(const std::vector<LpcFrame>& frames, int pitch, FrameRange range,
                                         ChipId chip);

// `steps` added to the energy index of every speaking frame, kept within 1..14 so that no
// frame becomes silence or a stop code.
std::vector<LpcFrame> transform_gain(const std::vector<LpcFrame>& frames, int steps, FrameRange range);

// The frames of the open chain, read from the frame table's rows.
std::vector<LpcFrame> chain_frames();

// The frames become the open chain (rows, then bytes). False, with a message, when they
// do not fit in a chain; the chain is then left as it was.
bool chain_set_frames(const std::vector<LpcFrame>& frames, std::string& error, ChipId chip);
