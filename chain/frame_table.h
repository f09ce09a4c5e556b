// SPDX-License-Identifier: GPL-3.0-or-later
// Frame table: every frame of the chain as one fixed-layout text row, the same text the
// frame list shows. The encoder reads the numbers back out of the rows, so the rows are
// the authority for edited frames.
//
//  col 0       1-5      8-9      15       20-21    26-27  30-31 ... 62-63
//      " "     number   energy   repeat   pitch    k1     k2    ... k10
//      " 002    09     _    40    12  25  07  08  09  10  11  03  04  05"
//
// The frame number takes at least three digits; from 1000 on it widens into the blanks
// after it, so every other field keeps its column for any number up to 65,537.
// "_" is repeat 0, "<>" a field the frame does not carry.
#pragma once

#include <string>

#include "chain/chain_format.h"

inline constexpr int FRAME_ROW_SIZE = 100;
inline constexpr int FRAME_ROW_LENGTH = 64;
// 65,536 frames and, after them, the row of the stop frame that ended the parse.
inline constexpr int FRAME_TABLE_ROWS = CHAIN_CAPACITY + 1;

inline constexpr int COL_NUMBER = 1;
inline constexpr int COL_LIST_ENERGY = 6;  // the list line's reading column; 6 and 7 are blanks
inline constexpr int COL_ENERGY = 8;
inline constexpr int COL_REPEAT = 15;
inline constexpr int COL_PITCH = 20;
inline constexpr int COL_K1 = 26;

// Column of field k[i], i = 1..10.
inline constexpr int k_column(int i) { return COL_K1 + 4 * (i - 1); }

struct FrameRow {
    char text[FRAME_ROW_SIZE];
};

struct FrameTable {
    FrameRow rows[FRAME_TABLE_ROWS];
    int32_t frame_count;  // frames in rows 0..frame_count - 1; the end row is at frame_count
};

extern FrameTable frame_table;

// Writes row `index` from lpc_frame.
void frame_format_row(int index);

// Reads the base-10 number at `column` of a row as strtol does: leading blanks skipped,
// stops at the first non-digit; "_" and "<>" read as 0.
int row_read_field(const char* row, int column);

// Writes " %03i" of `number` and blanks up to the energy column; returns COL_ENERGY.
int row_write_number(char* text, int number);

// The frame list's line for row `index`: the row, four blanks, "|" and "==" per energy
// step. `out` holds at least FRAME_ROW_SIZE characters. Returns the line's length.
int frame_list_line(int index, char* out);

// The list's last line, " %03i    15" with frame_count + 1.
int frame_end_line(char* out);

// The whole list as text: every frame's line, then the end line, each followed by "\n".
std::string frame_list_text();
