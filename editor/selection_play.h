// SPDX-License-Identifier: GPL-3.0-or-later
// The frames selected as a range (the document's, document_frame_range: 0-based, inclusive,
// first -1 when there is none), and "Jouer la sélection": playing only them, from the state
// the chip has at the first of them.
#pragma once

#include <cstdint>

#include "transform/chain_transforms.h"
#include "editor/document.h"

// The range when it holds the list's selected line, else that line alone; false when
// no frame line is selected.
bool selected_frames(int32_t* first, int32_t* last);
// Reopens the device at the rate of box 611 and plays the selected frames.
void play_selection_command();
