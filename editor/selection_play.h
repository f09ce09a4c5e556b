// SPDX-License-Identifier: GPL-3.0-or-later
// The frames the sound view has selected as a range, and "Jouer la sélection": playing
// only them, from the state the chip has at the first of them.
#pragma once

#include <cstdint>

struct FrameRange {
    int32_t first;  // frames, 0-based, inclusive; -1: no range (the list's line alone)
    int32_t last;
};

extern FrameRange frame_range;
// The frame of the wave ring's first buffer in the pass sounding now: 0 after Play.
extern int32_t sounding_first_frame;

// The range when it holds the list's selected line, else that line alone; false when
// no frame line is selected.
bool selected_frames(int32_t* first, int32_t* last);
// Reopens the device at the rate of box 611 and plays the selected frames.
void play_selection_command();
