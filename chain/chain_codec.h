// SPDX-License-Identifier: GPL-3.0-or-later
// Moving frames between the chain bytes and the frame table rows.
//
// Both directions share one cursor over the ChainBuffer. Bytes at and beyond
// chain_length read as 0xFF, so a chain without a stop code has its last frame completed
// with 1-bits and then meets a stop code (energy 15).
#pragma once

#include <cstdint>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"

struct ChainCursor {
    int32_t chain_pos;  // byte index 0..65,536: the next byte to load or to store
    int32_t bit_count;  // bits taken from (or put into) the shift register, 0..8
    int32_t shift;      // the byte being read or assembled
    int64_t read_bit;   // the reader's bits from byte 0 (where the next field starts)
};

extern ChainCursor chain_cursor;
// Where the most recently appended bytes begin in the ChainBuffer.
extern int32_t append_offset;

// Largest number of frame bits that still leaves room for the 12-bit ending inside the
// 65,536 stored bytes.
inline constexpr int32_t CHAIN_FRAME_BITS_MAX = 65536 * 8 + 8 - 12;

// Reads an n-bit field (n = 1..6) at the cursor, most significant bit first (chain/bit_io.h
// holds the layout; the parse and the encoding go through it).
int chain_read_bits(int n);

// Row `index` becomes the stop frame's row, as a parse leaves it (repeat 1, pitch 0).
void chain_format_stop_row(int index);
// Parses the frame at the cursor into lpc_frame and row `index`; returns its energy.
int chain_parse_frame(int index, ChipId chip);
// Bytes -> rows from byte 0; stops at the stop code or after 65,536 frames. Either way a
// stop row stands at index frame_count afterwards.
void chain_parse_all(ChipId chip);
// Parses the bytes from append_offset on into the rows after the current frames.
void chain_parse_appended(ChipId chip);
// Rows -> bytes, then the 12-bit ending. Only whole frames that leave room for the ending
// are written; returns how many rows, counted from the end, did not fit (0 normally).
int chain_encode_all(ChipId chip);

// How many rows, counted from the end, chain_encode_all would leave out; nothing is
// written. An edit checks this before it changes the bytes.
int chain_rows_overflow(ChipId chip);

// Reads a row back into `frame` as chain_encode_all does: the fields the row's energy,
// repeat and pitch say it carries, the others 0.
void frame_read_row(const char* row, LpcFrame& frame);

// Where a stop code whose energy field ends at bit `stop_end_bit` stands in `length` stored
// bytes. It lies inside them when it was read (`stopped`) and its last bit is a stored one;
// then `byte` is the byte that holds that bit and `after` how many stored bytes follow it.
struct StopPlace {
    bool inside;
    int64_t byte;   // -1 when not inside
    int64_t after;  // 0 when not inside
};
StopPlace stop_place(bool stopped, int64_t stop_end_bit, int64_t length);

// How the chain's bytes read with one layout, without touching the rows or the cursor.
struct ChainEnd {
    int32_t frames;        // frames before the stop code (65,536 when none came)
    bool stopped;          // a stop code was read
    int64_t stop_end_bit;  // bits read once its energy field was read
    // The stop code lies wholly inside the stored bytes, and every stored byte after the
    // one that holds its last bit is padding (0x00 or 0xFF).
    bool clean;
};
ChainEnd chain_scan_end(ChipId chip);

// Bits consumed by the reader since the cursor was last set to byte 0.
int64_t chain_bits_read();
