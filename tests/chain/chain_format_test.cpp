// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/chain/chain_test_util.h"

// The worked byte examples of the format: frames written, then the 12-bit ending.
TEST(ChainFormat, WorkedExamplesEncodeToTheirBytes) {
    // `bytes` is the stored chain in hex. The last bit written does not complete a stored byte, so
    // the length is (bits - 1) / 8: voiced gives 50 + 12 = 62 bits and 7 bytes, repeated 11 + 12 =
    // 23 bits and 2 bytes.
    struct Case {
        const char* name;
        std::vector<LpcFrame> frames;
        const char* bytes;
    } cases[] = {
        {"no frames", {}, "ff"},
        {"one silence frame", {make_frame(0, 0, 0)}, "f0"},
        {"voiced", {make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5})}, "a9 30 d3 23 ab 9d fe"},
        {"repeated", {make_frame(9, 1, 40)}, "b9 f8"},
    };
    for (const Case& c : cases) {
        load_chain({});
        set_rows(c.frames);
        // The result counts the frames left out for lack of room, so 0 means all were written.
        EXPECT_EQ(chain_encode_all(ChipId::tms5220), 0) << c.name;
        EXPECT_EQ(hex(chain_bytes()), c.bytes) << c.name;
        EXPECT_EQ(chain_cursor.chain_pos, chain_buffer.chain_length) << c.name;
    }
}

TEST(ChainFormat, FrameLengthsFollowTheKind) {
    EXPECT_EQ(frame_bit_length(make_frame(0, 0, 0), ChipId::tms5220), 4);
    EXPECT_EQ(frame_bit_length(make_frame(9, 1, 40), ChipId::tms5220), 11);
    // Energy, repeat and pitch take 4 + 1 + 6 = 11 bits. Pitch 0 adds k1 to k4 (5 + 5 + 4 + 4 =
    // 18), any other pitch also k5 to k10 (21 more).
    EXPECT_EQ(frame_bit_length(make_frame(9, 0, 0), ChipId::tms5220), 29);
    EXPECT_EQ(frame_bit_length(make_frame(9, 0, 1), ChipId::tms5220), 50);
}

TEST(ChainFormat, BitOrderIsLsbFirstInBytesAndMsbFirstInFields) {
    // Byte 0x09 = bits 1,0,0,1 from bit 0 up: a 4-bit field reads 9.
    load_chain({0x09, 0x00});
    EXPECT_EQ(chain_read_bits(4), 9);
    EXPECT_EQ(chain_read_bits(4), 0);
    // The ninth bit comes from the second byte, so the read crosses a byte boundary.
    EXPECT_EQ(chain_read_bits(1), 0);
}
