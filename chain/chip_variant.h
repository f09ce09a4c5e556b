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
// Field order, bit order and the stop code are the same on every chip. tms5220 is the
// default everywhere a chip is not named.
#pragma once

#include <cstdint>
#include <string>

// ChipId{} is tms5220, so a zeroed record holds the default chip.
enum class ChipId : int32_t { tms5220 = 0, tms5200, tms5100, tms5110a, cd2801, cd2802 };

inline constexpr int CHIP_COUNT = 6;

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

// The layout of `chip`; an id outside the enumeration gives tms5220's.
const ChipLayout& chip_layout(ChipId chip);
inline const char* chip_name(ChipId chip) { return chip_layout(chip).name; }

// Looks a chip up by its command-line name (exact, lower case). False for any other text,
// and *chip is left as it was.
bool chip_from_name(const std::string& name, ChipId* chip);

// "tms5100|tms5110a|cd2801|cd2802|tms5200|tms5220", in CHIP_ORDER.
std::string chip_name_list(const char* separator);
