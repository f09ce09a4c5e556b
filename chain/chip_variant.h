// SPDX-License-Identifier: GPL-3.0-or-later
// The chips of the family: the same kind of frames, read through each chip's own tables
// (synth/chip_tables.h) and, on the older chips, with a 5-bit pitch field:
//
//   chip       pitch bits   repeated   unvoiced   voiced   (silence and stop: 4 bits)
//   tms5100    5            10         28         49
//   tms5110a   5            10         28         49
//   cd2801     5            10         28         49
//   cd2802     5            10         28         49
//   tms5200    6            11         29         50
//   tms5220    6            11         29         50
//
// Field order, bit order and the stop code are the same on every chip. Nothing below the
// command line and the window picks a chip of its own: every record and call that reads or
// plays frames is handed one.
#pragma once

#include <cstdint>
#include <string>

// ChipId{} (0) names no chip: a record whose chip was never set holds it, and every
// function that takes a chip refuses it as it refuses any id outside the enumeration.
enum class ChipId : int32_t { tms5220 = 1, tms5200, tms5100, tms5110a, cd2801, cd2802 };

inline constexpr int CHIP_COUNT = 6;

// `chip` is one of the enumeration's chips.
inline bool chip_valid(ChipId chip) {
    const auto i = static_cast<int32_t>(chip);
    return i >= 1 && i <= CHIP_COUNT;
}
// The index of `chip` in tables held in the enumeration's order, 0..CHIP_COUNT - 1. Throws
// std::invalid_argument for an id that names no chip.
int chip_index(ChipId chip);

// The fields of a frame in the order the chip reads them: energy, repeat, pitch, K1..K10.
inline constexpr int FRAME_FIELDS = 13;
inline constexpr int FIELD_ENERGY = 0, FIELD_REPEAT = 1, FIELD_PITCH = 2, FIELD_K1 = 3;

struct ChipLayout {
    ChipId id;
    const char* name;   // the command-line name, "tms5220"
    const char* label;  // as a menu shows it, "TMS5220"
    int pitch_bits;     // 5 or 6
    int pitch_max;      // largest pitch index: 31 or 63
    // The width of every field, FRAME_FIELDS in the chip's order: the one table of the
    // frame layout that every reader and writer of chain bits goes by.
    int field_bits[FRAME_FIELDS];
};

// The family in the order it is listed to a user: tms5100, tms5110a, cd2801, cd2802,
// tms5200, tms5220.
extern const ChipId CHIP_ORDER[CHIP_COUNT];

// The layout of `chip`; throws std::invalid_argument for an id that names no chip.
const ChipLayout& chip_layout(ChipId chip);
inline const char* chip_name(ChipId chip) { return chip_layout(chip).name; }

// Looks a chip up by its command-line name (exact, lower case). False for any other text,
// and *chip is left as it was.
bool chip_from_name(const std::string& name, ChipId* chip);

// "tms5100|tms5110a|cd2801|cd2802|tms5200|tms5220", in CHIP_ORDER.
std::string chip_name_list(const char* separator);
