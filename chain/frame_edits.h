// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of an edited frame, the same wherever a frame is edited (the editor's boxes
// and buttons, the web page): what each field may hold on a chip, and what "Energie +1"
// and "Energie -1" do to the frame table's rows.
//
// Fields are numbered in the chip's order (chain/chip_variant.h): FIELD_ENERGY, FIELD_REPEAT,
// FIELD_PITCH, then k[i] at FIELD_K1 + i - 1.
#pragma once

#include <cstdint>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"

// An edited frame's largest energy: 14, so that an edit never makes a stop code.
inline constexpr int EDIT_ENERGY_MAX = 14;

// The largest value field `field` (0..FRAME_FIELDS - 1) may hold on `chip`: energy 14, every
// other field the largest its width in the chip's layout holds (repeat 1, pitch 63 or 31,
// k1 k2 31, k3..k7 15, k8..k10 7).
int frame_field_max(int field, ChipId chip);
// `value` held to field `field`'s range on `chip`: a negative value becomes 0, one above
// the largest the largest.
int frame_field_bound(int field, int value, ChipId chip);
// A frame of the FRAME_FIELDS values (energy, repeat, pitch, k1..k10), each held to its range.
LpcFrame frame_fields_bounded(const int32_t* values, ChipId chip);

// "Energie +1" / "Energie -1": every frame row's energy field moves by `d`, held to
// 0..14, and the chain is encoded again from the rows. The other columns stay as they are
// (a silence row keeps its "<>"). When the rows would no longer fit in 65,536 bytes they are
// put back as they were, the bytes are not touched, and the number of rows too many is
// returned; 0 once the change is made.
int frame_rows_shift_energy(int d, ChipId chip);
