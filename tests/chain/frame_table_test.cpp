// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/chain/chain_test_util.h"

namespace {

// Goes through the shared state the formatter works on: the frame is put in the global lpc_frame,
// then written as text into row `index`. The result is a copy, so a later call for the same row
// does not change it. The index counts from 0 and the printed number from 1.
std::string format(int index, const LpcFrame& f) {
    lpc_frame = f;
    frame_format_row(index);
    return frame_table.rows[index].text;
}

// The ten values all differ, so a swapped or shifted k column shows up in a comparison. K[0]
// belongs to k_column(1).
const std::vector<int> K = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};

}  // namespace

// "<>" marks a field the frame does not carry. A repeat has no k, pitch 0 keeps only the first
// four, and energy 0 drops the pitch as well.
TEST(FrameTable, ExampleRows) {
    EXPECT_EQ(format(1, make_frame(9, 0, 40, K)),
              " 002    09     _    40    12  25  07  08  09  10  11  03  04  05");
    EXPECT_EQ(format(1, make_frame(9, 1, 40, K)),
              " 002    09     1    40    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>");
    EXPECT_EQ(format(1, make_frame(9, 0, 0, K)),
              " 002    09     _    00    12  25  07  08  <>  <>  <>  <>  <>  <>");
    EXPECT_EQ(format(0, make_frame(0, 0, 0)),
              " 001    00     _    <>    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>");
    // The stop frame as the parser leaves it: repeat 1, pitch 0.
    EXPECT_EQ(format(4, make_frame(15, 1, 0)),
              " 005    15     1    00    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>");
}

TEST(FrameTable, RowsOfFourAndFiveDigitNumbersKeepEveryColumn) {
    std::string small = format(1, make_frame(9, 0, 40, K));
    // These indices print as 999, 1000, 10000, 65536 and 65537. The number grows into the blanks
    // after it, so the text from column 8 on must not move.
    for (int index : {998, 999, 9999, 65535, 65536}) {
        std::string row = format(index, make_frame(9, 0, 40, K));
        ASSERT_EQ(row.size(), 64u) << index;
        EXPECT_EQ(row.substr(8), small.substr(8)) << index;
        EXPECT_EQ(std::stoi(row.substr(1, 7)), index + 1);
    }
    EXPECT_EQ(format(999, make_frame(9, 0, 40, K)).substr(0, 10), " 1000   09");
    EXPECT_EQ(format(65535, make_frame(0, 0, 0)).substr(0, 10), " 65536  00");
}

TEST(FrameTable, ReadingFieldsBack) {
    std::string voiced = format(1, make_frame(9, 0, 40, K));
    EXPECT_EQ(row_read_field(voiced.c_str(), COL_ENERGY), 9);
    EXPECT_EQ(row_read_field(voiced.c_str(), COL_LIST_ENERGY), 9);
    EXPECT_EQ(row_read_field(voiced.c_str(), COL_PITCH), 40);
    // The row holds 08 and 09, which must read as 8 and 9, so the zero-padded text has to be taken
    // as decimal.
    for (int i = 1; i <= 10; i++) EXPECT_EQ(row_read_field(voiced.c_str(), k_column(i)), K[i - 1]);

    // A silence row reads as energy 0 with every other field 0.
    std::string silence = format(0, make_frame(0, 0, 0));
    // "<>" and "_" start with no digit and so give 0; a reader cannot tell a missing field from a
    // real 0 by the value alone.
    for (int col : {COL_ENERGY, COL_REPEAT, COL_PITCH, k_column(1), k_column(10)})
        EXPECT_EQ(row_read_field(silence.c_str(), col), 0) << col;

    // A repeated row's k columns read as 0.
    std::string repeated = format(1, make_frame(9, 1, 40, K));
    EXPECT_EQ(row_read_field(repeated.c_str(), COL_REPEAT), 1);
    EXPECT_EQ(row_read_field(repeated.c_str(), k_column(1)), 0);

    // strtol behaviour: leading blanks skipped, stops at the first non-digit.
    EXPECT_EQ(row_read_field("   42x", 0), 42);
    EXPECT_EQ(row_read_field("  -3", 0), -3);
    EXPECT_EQ(row_read_field("<>", 0), 0);
}

TEST(FrameTable, ListLinesAndEndLine) {
    load_chain({});
    set_rows({make_frame(0, 0, 0), make_frame(9, 0, 40, K)});
    char line[FRAME_ROW_SIZE];
    frame_list_line(1, line);
    EXPECT_STREQ(line, " 002    09     _    40    12  25  07  08  09  10  11  03  04  05    |==================");
    frame_list_line(0, line);
    EXPECT_STREQ(line, " 001    00     _    <>    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>    |");
    // The end line is numbered frame_count + 1, so two rows give 003. The counts set by hand below
    // change only that number.
    frame_end_line(line);
    EXPECT_STREQ(line, " 003    15");
    frame_table.frame_count = 4;
    frame_end_line(line);
    EXPECT_STREQ(line, " 005    15");
    frame_table.frame_count = 65536;
    frame_end_line(line);
    EXPECT_STREQ(line, " 65537  15");

    // The longest line: energy 14 on a five-digit frame fits the line buffer.
    lpc_frame = make_frame(14, 0, 40, K);
    frame_format_row(65535);
    // 64 characters of row, 5 for the four blanks and the bar, and two "=" per energy step: 2 * 14
    // = 28.
    EXPECT_EQ(frame_list_line(65535, line), 64 + 5 + 28);
}
