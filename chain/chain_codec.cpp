#include "chain/chain_codec.h"

#include "chain/chain_format.h"
#include "chain/frame_table.h"

ChainCursor chain_cursor;
int32_t append_offset;

namespace {

void cursor_start(int32_t pos) {
    chain_cursor.chain_pos = pos;
    chain_cursor.bit_count = 0;
    chain_cursor.shift = 0;
}

}  // namespace

void chain_format_stop_row(int index) {
    lpc_frame = LpcFrame{};
    lpc_frame.energy = STOP_ENERGY;
    lpc_frame.repeat = 1;
    frame_format_row(index);
}

int chain_read_bits(int n) {
    ChainCursor& c = chain_cursor;
    int result = 0;
    for (int i = 0; i < n; i++) {
        if (c.bit_count == 0) {
            c.shift = c.chain_pos < chain_buffer.chain_length ? chain_buffer.bytes[c.chain_pos] : 0xFF;
            if (c.chain_pos < CHAIN_CAPACITY) c.chain_pos++;
        }
        result = (result << 1) | (c.shift & 1);
        c.shift >>= 1;
        c.bit_count = (c.bit_count + 1) % 8;
    }
    return result;
}

void chain_write_bits(int value, int n) {
    ChainCursor& c = chain_cursor;
    for (int bit = n - 1; bit >= 0; bit--) {
        if (c.bit_count > 7) {
            if (c.chain_pos > CHAIN_CAPACITY - 1) return;
            chain_buffer.bytes[c.chain_pos] = static_cast<uint8_t>(c.shift);
            c.shift = 0;
            c.bit_count = 0;
            c.chain_pos++;
        }
        c.shift >>= 1;
        if ((value >> bit) & 1) c.shift |= 0x80;
        c.bit_count++;
    }
}

int chain_parse_frame(int index, ChipId chip) {
    const int pitch_bits = chip_layout(chip).pitch_bits;
    LpcFrame& f = lpc_frame;
    f = LpcFrame{};
    f.repeat = 1;
    f.energy = chain_read_bits(4);
    if (f.energy > 0 && f.energy < STOP_ENERGY) {
        f.repeat = chain_read_bits(1);
        f.pitch = chain_read_bits(pitch_bits);
        if (f.repeat == 0) {
            for (int i = 1; i <= 4; i++) f.k[i] = chain_read_bits(K_BITS[i]);
            if (f.pitch != 0)
                for (int i = 5; i <= 10; i++) f.k[i] = chain_read_bits(K_BITS[i]);
        }
    }
    frame_format_row(index);
    return f.energy;
}

namespace {

// Parses into rows first, first + 1, ... up to the stop code or the last frame row.
void parse_rows_from(int first, ChipId chip) {
    for (int i = first; i < CHAIN_CAPACITY; i++) {
        if (chain_parse_frame(i, chip) == STOP_ENERGY) {
            frame_table.frame_count = i;
            return;
        }
    }
    // The frame limit ended the parse: the end row still gets a stop frame.
    frame_table.frame_count = CHAIN_CAPACITY;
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
    parse_rows_from(frame_table.frame_count, chip);
}

void frame_read_row(const char* row, LpcFrame& f) {
    f = LpcFrame{};
    f.energy = row_read_field(row, COL_ENERGY);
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
        if (bits > CHAIN_FRAME_BITS_MAX) return count - i;
    }
    return 0;
}

int chain_encode_all(ChipId chip) {
    if (!chain_is_open()) return 0;
    const int pitch_bits = chip_layout(chip).pitch_bits;
    cursor_start(0);
    int32_t bits = 0;
    int count = frame_table.frame_count;
    int dropped = 0;
    for (int i = 0; i < count; i++) {
        LpcFrame& f = lpc_frame;
        frame_read_row(frame_table.rows[i].text, f);
        int length = frame_bit_length(f, chip);
        if (bits + length > CHAIN_FRAME_BITS_MAX) {
            dropped = count - i;
            break;
        }
        bits += length;
        chain_write_bits(f.energy, 4);
        if (f.energy == 0) continue;
        chain_write_bits(f.repeat, 1);
        chain_write_bits(f.pitch, pitch_bits);
        if (f.repeat != 0) continue;
        for (int k = 1; k <= 4; k++) chain_write_bits(f.k[k], K_BITS[k]);
        if (f.pitch == 0) continue;
        for (int k = 5; k <= 10; k++) chain_write_bits(f.k[k], K_BITS[k]);
    }
    chain_write_bits(CHAIN_ENDING, CHAIN_ENDING_BITS);
    chain_buffer.chain_length = chain_cursor.chain_pos;
    return dropped;
}

int64_t chain_bits_read() {
    const ChainCursor& c = chain_cursor;
    if (c.bit_count == 0) return int64_t{c.chain_pos} * 8;
    return int64_t{c.chain_pos - 1} * 8 + c.bit_count;
}

ChainEnd chain_scan_end(ChipId chip) {
    const int pitch_bits = chip_layout(chip).pitch_bits;
    const int64_t stored_bits = int64_t{chain_buffer.chain_length} * 8;
    int64_t bit = 0;
    // Bits at and beyond the stored bytes read as 1, as the parser reads them.
    auto read = [&](int n) {
        int value = 0;
        for (int i = 0; i < n; i++, bit++) {
            int b = bit < stored_bits ? (chain_buffer.bytes[bit / 8] >> (bit % 8)) & 1 : 1;
            value = (value << 1) | b;
        }
        return value;
    };
    ChainEnd end{CHAIN_CAPACITY, false, 0, false};
    for (int i = 0; i < CHAIN_CAPACITY; i++) {
        int energy = read(4);
        if (energy == STOP_ENERGY) {
            end = ChainEnd{i, true, bit, false};
            break;
        }
        if (energy == SILENCE_ENERGY) continue;
        int repeat = read(1);
        int pitch = read(pitch_bits);
        if (repeat != 0) continue;
        bit += pitch == 0 ? 18 : 39;
    }
    if (!end.stopped || end.stop_end_bit > stored_bits) return end;
    end.clean = true;
    for (int64_t i = (end.stop_end_bit + 7) / 8; i < chain_buffer.chain_length; i++) {
        uint8_t b = chain_buffer.bytes[i];
        if (b != 0x00 && b != 0xFF) end.clean = false;
    }
    return end;
}
