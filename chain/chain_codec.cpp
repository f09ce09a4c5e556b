// SPDX-License-Identifier: GPL-3.0-or-later
#include "chain/chain_codec.h"

#include "chain/bit_io.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"

// Converts between the packed bits of chain_buffer and the text rows of frame_table. A parse
// starts a BitReader at chain_cursor, passes each frame through lpc_frame into a row and then
// stores the reader's position back; an encode reads the rows again and rewrites the bytes from
// byte 0. These paths share the cursor and lpc_frame, so each call overwrites what the last one
// left there. chain_rows_overflow and chain_scan_end work on locals only.
ChainCursor chain_cursor;
int32_t append_offset;

namespace {

void cursor_start(int32_t pos) {
    chain_cursor.chain_pos = pos;
    chain_cursor.bit_count = 0;
    chain_cursor.shift = 0;
    chain_cursor.read_bit = int64_t{pos} * 8;
}

// The cursor as a reader leaves it `bit` bits from byte 0: the byte holding that bit
// loaded (the load index stops at the end of the stored bytes' room).
void cursor_to_bit(int64_t bit) {
    ChainCursor& c = chain_cursor;
    c.read_bit = bit;
    c.bit_count = static_cast<int32_t>(bit % 8);
    // Rounds up, since a partly read byte counts as loaded: bit 13 gives chain_pos 2 and bit_count
    // 5, bit 16 gives 2 and 0.
    const int64_t next = (bit + 7) / 8;
    c.chain_pos = static_cast<int32_t>(next < CHAIN_CAPACITY ? next : CHAIN_CAPACITY);
    c.shift = 0;
    if (c.bit_count != 0) {
        const int64_t byte = bit / 8;
        // A byte past the stored ones loads as 0xFF, matching the reader's fill of 1-bits.
        const int b = byte < chain_buffer.chain_length ? chain_buffer.bytes[byte] : 0xFF;
        c.shift = b >> c.bit_count;
    }
}

BitReader cursor_reader() { return BitReader(chain_buffer.bytes, chain_buffer.chain_length, chain_cursor.read_bit); }

// A frame as a row holds it: a non-speaking frame with repeat 1.
LpcFrame as_row(LpcFrame f) {
    if (f.energy < 1 || f.energy > 14) f.repeat = 1;
    return f;
}

}  // namespace

void chain_format_stop_row(int index) {
    lpc_frame = LpcFrame{};
    lpc_frame.energy = STOP_ENERGY;
    lpc_frame.repeat = 1;
    frame_format_row(index);
}

int chain_read_bits(int n) {
    BitReader r = cursor_reader();
    const int value = r.read(n);
    cursor_to_bit(r.bit());
    return value;
}

int chain_parse_frame(int index, ChipId chip) {
    BitReader r = cursor_reader();
    lpc_frame = as_row(r.read_frame(chip));
    cursor_to_bit(r.bit());
    frame_format_row(index);
    return lpc_frame.energy;
}

namespace {

// Parses into rows first, first + 1, ... up to the stop code or the last frame row, from
// the cursor on.
void parse_rows_from(int first, ChipId chip) {
    BitReader r = cursor_reader();
    for (int i = first; i < CHAIN_CAPACITY; i++) {
        // The stop frame is formatted too, but frame_count becomes its index, so it stands just
        // after the counted rows.
        lpc_frame = as_row(r.read_frame(chip));
        frame_format_row(i);
        if (lpc_frame.energy == STOP_ENERGY) {
            frame_table.frame_count = i;
            cursor_to_bit(r.bit());
            return;
        }
    }
    cursor_to_bit(r.bit());
    // The frame limit ended the parse: the end row still gets a stop frame.
    frame_table.frame_count = CHAIN_CAPACITY;
    // This writes at index CHAIN_CAPACITY, so the table needs one row beyond the frame limit.
    chain_format_stop_row(CHAIN_CAPACITY);
}

}  // namespace

void chain_parse_all(ChipId chip) {
    if (!chain_is_open()) return;
    cursor_start(0);
    frame_table.frame_count = 0;
    parse_rows_from(0, chip);
}

void chain_parse_appended(ChipId chip) {
    if (!chain_is_open()) return;
    cursor_start(append_offset);
    // Starting at frame_count overwrites the old stop row with the first appended frame.
    parse_rows_from(frame_table.frame_count, chip);
}

void frame_read_row(const char* row, LpcFrame& f) {
    f = LpcFrame{};
    f.energy = row_read_field(row, COL_ENERGY);
    // Only energy 0 ends here. Energy 15 reads on like a speaking row, as BitWriter::write_frame
    // writes it.
    if (f.energy == 0) return;
    f.repeat = row_read_field(row, COL_REPEAT);
    f.pitch = row_read_field(row, COL_PITCH);
    if (f.repeat != 0) return;
    for (int k = 1; k <= 4; k++) f.k[k] = row_read_field(row, k_column(k));
    if (f.pitch == 0) return;
    for (int k = 5; k <= 10; k++) f.k[k] = row_read_field(row, k_column(k));
}

int chain_rows_overflow(ChipId chip) {
    int32_t bits = 0;
    int count = frame_table.frame_count;
    LpcFrame f;
    for (int i = 0; i < count; i++) {
        frame_read_row(frame_table.rows[i].text, f);
        bits += frame_bit_length(f, chip);
        // The first row that does not fit counts too: if row 7 of 10 is the one, rows 7, 8 and 9
        // make 3.
        if (bits > CHAIN_FRAME_BITS_MAX) return count - i;
    }
    return 0;
}

int chain_encode_all(ChipId chip) {
    if (!chain_is_open()) return 0;
    BitWriter w(chain_buffer.bytes, CHAIN_CAPACITY);
    int32_t bits = 0;
    int count = frame_table.frame_count;
    int dropped = 0;
    for (int i = 0; i < count; i++) {
        LpcFrame& f = lpc_frame;
        frame_read_row(frame_table.rows[i].text, f);
        int length = frame_bit_length(f, chip);
        // Tested before writing, so no frame is cut. At the limit, 524,284 frame bits and the
        // 12-bit ending make 524,296, of which the writer stores floor(524,295 / 8) = 65,536
        // bytes.
        if (bits + length > CHAIN_FRAME_BITS_MAX) {
            dropped = count - i;
            break;
        }
        bits += length;
        w.write_frame(f, chip);
    }
    w.write(CHAIN_ENDING, CHAIN_ENDING_BITS);
    // The writer holds back its last byte, so an empty table, with just the 12 ending bits, gives
    // a length of 1.
    chain_buffer.chain_length = static_cast<int32_t>(w.stored());
    cursor_start(chain_buffer.chain_length);
    return dropped;
}

int64_t chain_bits_read() {
    const ChainCursor& c = chain_cursor;
    if (c.bit_count == 0) return int64_t{c.chain_pos} * 8;
    // chain_pos is already past the byte being read, so 2 with bit_count 5 means 8 + 5 = 13 bits.
    return int64_t{c.chain_pos - 1} * 8 + c.bit_count;
}

StopPlace stop_place(bool stopped, int64_t stop_end_bit, int64_t length) {
    // stop_end_bit counts the bits read, so a stop code ending exactly at length * 8 is still
    // inside.
    if (!stopped || stop_end_bit > length * 8) return {false, -1, 0};
    // With 20 bits read and 4 bytes stored, stop_bytes is 3, so the code ends in byte 2 and 1 byte
    // follows.
    const int64_t stop_bytes = (stop_end_bit + 7) / 8;
    return {true, stop_bytes - 1, length - stop_bytes};
}

ChainEnd chain_scan_end(ChipId chip) {
    BitReader r(chain_buffer.bytes, chain_buffer.chain_length);
    ChainEnd end{CHAIN_CAPACITY, false, 0, false};
    for (int i = 0; i < CHAIN_CAPACITY; i++) {
        if (r.read_frame(chip).energy == STOP_ENERGY) {
            end = ChainEnd{i, true, r.bit(), false};
            break;
        }
    }
    const StopPlace stop = stop_place(end.stopped, end.stop_end_bit, chain_buffer.chain_length);
    if (!stop.inside) return end;
    end.clean = true;
    // The byte holding the stop code's last bit is not checked, and with nothing after it clean
    // stays true.
    for (int64_t i = stop.byte + 1; i < chain_buffer.chain_length; i++) {
        uint8_t b = chain_buffer.bytes[i];
        if (b != 0x00 && b != 0xFF) end.clean = false;
    }
    return end;
}
