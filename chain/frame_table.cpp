// SPDX-License-Identifier: GPL-3.0-or-later
#include "chain/frame_table.h"

#include <cstdio>
#include <cstring>

// Lays frames out as fixed-column text and reads numbers back out of it. frame_format_row writes
// the global lpc_frame from left to right and finishes with a ready-made tail once the frame
// carries no more fields. The list functions add energy bars to the stored rows and join them into
// one text, going by frame_count, so rows and count must be in place first.
FrameTable frame_table;

namespace {

// Tail of a silence row from column 15; from its 10th character on it is the tail of a
// repeated frame's row (column 24), from its 26th that of an unvoiced frame's (column 40).
constexpr char SILENCE_TAIL[] = "_    <>    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>";
// Both offsets are the target column less 15: 24 - 15 = 9 and 40 - 15 = 25. Each tail starts with
// the two blanks before the next "<>".
constexpr size_t REPEAT_TAIL = 9;
constexpr size_t UNVOICED_TAIL = 25;

char* put_two_digits(char* p, int value) {
    // "%02i" of the field ranges used here (0..99).
    if (value < 0 || value > 99) {
        int n = std::snprintf(p, 12, "%02i", value);
        return p + n;
    }
    p[0] = static_cast<char>('0' + value / 10);
    p[1] = static_cast<char>('0' + value % 10);
    return p + 2;
}

char* put_blanks(char* p, int n) {
    std::memset(p, ' ', static_cast<size_t>(n));
    return p + n;
}

// Copies the terminating zero too but returns its position, so the next piece written overwrites
// it.
char* put_text(char* p, const char* text) {
    size_t n = std::strlen(text);
    std::memcpy(p, text, n + 1);
    return p + n;
}

// The tails are constants: copy them with their known length.
template <size_t N>
void put_tail(char* p, const char (&tail)[N], size_t skip) {
    // N counts the terminating zero, so the tail also ends the row.
    std::memcpy(p, tail + skip, N - skip);
}

}  // namespace

int row_write_number(char* text, int number) {
    char* p = text;
    *p++ = ' ';
    if (number >= 0 && number < 100000) {
        // "%03i": at least three digits.
        char digits[5];
        // The digits are collected last first: 42 is held as 2, 4, 0 and copied out as "042".
        int n = 0;
        do {
            digits[n++] = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number > 0);
        while (n < 3) digits[n++] = '0';
        while (n > 0) *p++ = digits[--n];
    } else {
        p += std::snprintf(p, 12, "%03i", number);
    }
    int used = static_cast<int>(p - text);
    // " 042" uses 4 characters and gets 4 blanks; five digits use 6 and get 2. Either way the
    // energy starts at column 8.
    if (used < COL_ENERGY) p = put_blanks(p, COL_ENERGY - used);
    return static_cast<int>(p - text);
}

void frame_format_row(int index) {
    const LpcFrame& f = lpc_frame;
    char* text = frame_table.rows[index].text;
    char* p = text + row_write_number(text, index + 1);
    p = put_two_digits(p, f.energy);
    p = put_blanks(p, 5);
    if (f.energy == 0) {
        put_tail(p, SILENCE_TAIL, 0);
        return;
    }
    *p++ = f.repeat != 0 ? '1' : '_';
    p = put_blanks(p, 4);
    p = put_two_digits(p, f.pitch);
    p = put_blanks(p, 2);
    if (f.repeat == 1) {
        put_tail(p, SILENCE_TAIL, REPEAT_TAIL);
        return;
    }
    for (int i = 1; i <= 4; i++) {
        p = put_blanks(p, 2);
        p = put_two_digits(p, f.k[i]);
    }
    if (f.pitch == 0) {
        put_tail(p, SILENCE_TAIL, UNVOICED_TAIL);
        return;
    }
    for (int i = 5; i <= 10; i++) {
        p = put_blanks(p, 2);
        p = put_two_digits(p, f.k[i]);
    }
    *p = '\0';
}

int row_read_field(const char* row, int column) {
    const char* p = row + column;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int value = 0;
    while (*p >= '0' && *p <= '9') {
        // Further digits are passed over once the value reaches 100,000,000, so it stays below
        // 1,000,000,000 and cannot overflow an int.
        if (value < 100000000) value = value * 10 + (*p - '0');
        p++;
    }
    return negative ? -value : value;
}

int frame_list_line(int index, char* out) {
    const char* row = frame_table.rows[index].text;
    size_t n = std::strlen(row);
    std::memcpy(out, row, n);
    char* p = out + n;
    p = put_text(p, "    |");
    int energy = row_read_field(row, COL_LIST_ENERGY);
    // A frame shows at most 14 steps; the bound also keeps a damaged row inside `out`.
    if (energy > 15) energy = 15;
    // A full row of 64 characters, the 5 of "    |" and 15 steps of 2 make 99, which with the
    // terminating zero just fills FRAME_ROW_SIZE.
    for (int i = 0; i < energy; i++) {
        *p++ = '=';
        *p++ = '=';
    }
    *p = '\0';
    return static_cast<int>(p - out);
}

int frame_end_line(char* out) {
    char* p = out + row_write_number(out, frame_table.frame_count + 1);
    p = put_text(p, "15");
    return static_cast<int>(p - out);
}

std::string frame_list_text() {
    std::string text;
    char line[FRAME_ROW_SIZE];
    for (int i = 0; i < frame_table.frame_count; i++) {
        frame_list_line(i, line);
        text += line;
        text += '\n';
    }
    frame_end_line(line);
    text += line;
    text += '\n';
    return text;
}
