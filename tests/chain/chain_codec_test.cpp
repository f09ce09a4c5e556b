// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "tests/chain/chain_test_util.h"

namespace {

const std::vector<int> K = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};
const char* STOP_ROW_1 = " 001    15     1    00    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>";

LpcFrame random_frame(std::mt19937& rng) {
    LpcFrame f{};
    int kind = static_cast<int>(rng() % 4);
    f.energy = kind == 0 ? 0 : static_cast<int>(1 + rng() % 14);
    if (f.energy == 0) return f;
    f.repeat = kind == 1;
    f.pitch = kind == 2 ? 0 : static_cast<int>(rng() % 64);
    if (f.repeat) return f;
    int last = f.pitch == 0 ? 4 : 10;
    for (int i = 1; i <= last; i++) f.k[i] = static_cast<int>(rng() % (K_MAX[i] + 1));
    return f;
}

}  // namespace

TEST(ChainCodec, EmptyChainsParseToTheStopRowOnly) {
    for (std::vector<uint8_t> bytes : {std::vector<uint8_t>{0x0f}, {0xff}, {0xff, 0x12}, {}}) {
        load_chain(bytes);
        chain_parse_all(ChipId::tms5220);
        EXPECT_EQ(frame_table.frame_count, 0) << hex(bytes);
        EXPECT_STREQ(frame_table.rows[0].text, STOP_ROW_1);
        // The first energy read loads a byte even from an empty chain.
        EXPECT_EQ(chain_cursor.chain_pos, 1);
    }
    load_chain({});
    frame_table.frame_count = 0;
    chain_encode_all(ChipId::tms5220);
    EXPECT_EQ(hex(chain_bytes()), "ff");
    EXPECT_EQ(chain_buffer.chain_length, 1);
}

TEST(ChainCodec, FramesFollowEachOtherOnBitBoundaries) {
    // silence, voiced, silence, repeated, unvoiced, silence: no frame starts on a byte.
    std::vector<LpcFrame> frames = {make_frame(0, 0, 0), make_frame(9, 0, 40, K), make_frame(0, 0, 0),
                                    make_frame(3, 1, 17), make_frame(12, 0, 0, {31, 0, 15, 1}),
                                    make_frame(0, 0, 0)};
    load_chain({});
    set_rows(frames);
    auto expected = rows(6);
    chain_encode_all(ChipId::tms5220);
    // 4 + 50 + 4 + 11 + 29 + 4 + 12 = 114 bits -> 14 bytes.
    EXPECT_EQ(chain_buffer.chain_length, 14);
    chain_parse_all(ChipId::tms5220);
    EXPECT_EQ(frame_table.frame_count, 6);
    EXPECT_EQ(rows(6), expected);
}

TEST(ChainCodec, ParseEncodeParseKeepsRandomFrames) {
    std::mt19937 rng(5220);
    for (int trial = 0; trial < 200; trial++) {
        std::vector<LpcFrame> frames(rng() % 300);
        for (LpcFrame& f : frames) f = random_frame(rng);
        load_chain({});
        set_rows(frames);
        auto expected = rows(static_cast<int>(frames.size()));
        ASSERT_EQ(chain_encode_all(ChipId::tms5220), 0);
        auto encoded = chain_bytes();
        chain_parse_all(ChipId::tms5220);
        ASSERT_EQ(frame_table.frame_count, static_cast<int>(frames.size()));
        ASSERT_EQ(rows(frame_table.frame_count), expected) << "trial " << trial;
        chain_encode_all(ChipId::tms5220);
        ASSERT_EQ(chain_bytes(), encoded);
    }
}

TEST(ChainCodec, RandomBytesReencodeToTheSameFrames) {
    std::mt19937 rng(99);
    for (int trial = 0; trial < 200; trial++) {
        std::vector<uint8_t> bytes(1 + rng() % 400);
        for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
        load_chain(bytes, static_cast<uint8_t>(rng()));
        chain_parse_all(ChipId::tms5220);
        int count = frame_table.frame_count;
        auto first = rows(count + 1);
        ASSERT_EQ(chain_encode_all(ChipId::tms5220), 0);
        auto encoded = chain_bytes();
        int64_t bits = chain_buffer.chain_length * 8;
        chain_parse_all(ChipId::tms5220);
        ASSERT_EQ(frame_table.frame_count, count);
        ASSERT_EQ(rows(count + 1), first) << hex(bytes);
        // The stop code read back lies wholly inside the stored bytes.
        ASSERT_LE(chain_bits_read(), bits);
    }
}

TEST(ChainCodec, BytesPastTheLengthReadAsOnes) {
    // The voiced example without its last byte: k10's last two bits come from 1-bits, the
    // frame is kept, and the 1-bits then give the stop code. Stale zero bytes of an
    // earlier chain would have read as k10 = 4 followed by silence frames.
    load_chain({0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d}, 0x00);
    chain_parse_all(ChipId::tms5220);
    ASSERT_EQ(frame_table.frame_count, 1);
    EXPECT_STREQ(frame_table.rows[0].text,
                 " 001    09     _    40    12  25  07  08  09  10  11  03  04  07");
    EXPECT_STREQ(frame_table.rows[1].text, " 002    15     1    00    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>");
    EXPECT_EQ(chain_cursor.chain_pos, 7);
}

TEST(ChainCodec, ZeroBytesParseAsSilenceUpToTheFrameLimit) {
    load_chain(std::vector<uint8_t>(CHAIN_CAPACITY, 0x00));
    chain_parse_all(ChipId::tms5220);
    EXPECT_EQ(frame_table.frame_count, 65536);
    EXPECT_STREQ(frame_table.rows[65535].text,
                 " 65536  00     _    <>    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>");
    // The end row after the last frame is a stop row.
    EXPECT_STREQ(frame_table.rows[65536].text,
                 " 65537  15     1    00    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>");
    char line[FRAME_ROW_SIZE];
    frame_end_line(line);
    EXPECT_STREQ(line, " 65537  15");
    // 65,536 silence frames take 32,768 bytes, and they fit when written again.
    EXPECT_EQ(chain_encode_all(ChipId::tms5220), 0);
    EXPECT_EQ(chain_buffer.chain_length, 32769);
}

TEST(ChainCodec, TheLastByteOfAFullBufferIsRead) {
    // 10,485 voiced frames, two repeated and three silence frames: exactly the bits that
    // leave room for the ending. The last silence frame lies in byte 65,535, and so does
    // the stop code after it.
    load_chain({});
    std::vector<LpcFrame> frames(10485, make_frame(9, 0, 40, K));
    frames.push_back(make_frame(3, 1, 17));
    frames.push_back(make_frame(3, 1, 17));
    for (int i = 0; i < 3; i++) frames.push_back(make_frame(0, 0, 0));
    set_rows(frames);
    auto expected = rows(static_cast<int>(frames.size()));
    ASSERT_EQ(chain_encode_all(ChipId::tms5220), 0);
    ASSERT_EQ(chain_buffer.chain_length, 65536);
    chain_parse_all(ChipId::tms5220);
    ASSERT_EQ(frame_table.frame_count, static_cast<int>(frames.size()));
    EXPECT_EQ(rows(frame_table.frame_count), expected);
    EXPECT_EQ(chain_cursor.chain_pos, 65536);

    // One frame more no longer fits: it is left out, and the ending stays whole.
    frames.push_back(make_frame(0, 0, 0));
    set_rows(frames);
    EXPECT_EQ(chain_encode_all(ChipId::tms5220), 1);
    chain_parse_all(ChipId::tms5220);
    EXPECT_EQ(rows(frame_table.frame_count), expected);
}

TEST(ChainCodec, AnEncodeThatDoesNotFitKeepsWholeFramesAndTheEnding) {
    // "Energie +1" on 65,536 silence frames: each 4-bit frame becomes a 29-bit one.
    load_chain(std::vector<uint8_t>(CHAIN_CAPACITY, 0x00));
    chain_parse_all(ChipId::tms5220);
    for (int i = 0; i < frame_table.frame_count; i++) std::memcpy(frame_table.rows[i].text + 8, "01", 2);
    int fit = CHAIN_FRAME_BITS_MAX / 29;
    EXPECT_EQ(chain_encode_all(ChipId::tms5220), 65536 - fit);
    EXPECT_LE(chain_buffer.chain_length, CHAIN_CAPACITY);
    // Parsing the bytes back finds exactly the frames that fit, then the stop code.
    chain_parse_all(ChipId::tms5220);
    EXPECT_EQ(frame_table.frame_count, fit);
    EXPECT_STREQ(frame_table.rows[fit - 1].text + 8,
                 "01     _    00    00  00  00  00  <>  <>  <>  <>  <>  <>");
    EXPECT_EQ(row_read_field(frame_table.rows[fit].text, COL_ENERGY), 15);
}

TEST(ChainCodec, EnergyRaisedOnASilenceRowEncodesAsUnvoiced) {
    load_chain({});
    set_rows({make_frame(0, 0, 0)});
    std::memcpy(frame_table.rows[0].text + 8, "01", 2);
    chain_encode_all(ChipId::tms5220);
    EXPECT_EQ(lpc_frame.energy, 1);
    EXPECT_EQ(lpc_frame.repeat, 0);
    EXPECT_EQ(lpc_frame.pitch, 0);
    EXPECT_EQ(chain_buffer.chain_length, (29 + 12 - 1) / 8);
    chain_parse_all(ChipId::tms5220);
    EXPECT_STREQ(frame_table.rows[0].text,
                 " 001    01     _    00    00  00  00  00  <>  <>  <>  <>  <>  <>");
}

TEST(ChainCodec, AppendedBytesFollowTheFramesAlreadyParsed) {
    // Chain A: two frames and its stop code; chain B: one voiced frame and its own.
    load_chain({});
    set_rows({make_frame(0, 0, 0), make_frame(5, 1, 20)});
    chain_encode_all(ChipId::tms5220);
    auto a = chain_bytes();
    set_rows({make_frame(9, 0, 40, K)});
    chain_encode_all(ChipId::tms5220);
    auto b = chain_bytes();

    load_chain(a);
    chain_parse_all(ChipId::tms5220);
    std::memcpy(chain_buffer.bytes + a.size(), b.data(), b.size());
    append_offset = static_cast<int32_t>(a.size());
    chain_buffer.chain_length = static_cast<int32_t>(a.size() + b.size());
    chain_parse_appended(ChipId::tms5220);
    ASSERT_EQ(frame_table.frame_count, 3);
    EXPECT_STREQ(frame_table.rows[2].text,
                 " 003    09     _    40    12  25  07  08  09  10  11  03  04  05");
    EXPECT_EQ(row_read_field(frame_table.rows[3].text, COL_ENERGY), 15);
    // One stop code at the end after the re-encode.
    chain_encode_all(ChipId::tms5220);
    chain_parse_all(ChipId::tms5220);
    EXPECT_EQ(frame_table.frame_count, 3);
}

TEST(ChainCodec, AppendStopsAtTheFrameLimit) {
    load_chain(std::vector<uint8_t>(CHAIN_CAPACITY, 0x00));
    chain_buffer.chain_length = 32000;  // 64,000 silence frames, then 1-bits
    chain_parse_all(ChipId::tms5220);
    ASSERT_EQ(frame_table.frame_count, 64000);
    append_offset = 0;  // the same silence again, as an appended file
    chain_parse_appended(ChipId::tms5220);
    EXPECT_EQ(frame_table.frame_count, 65536);
    EXPECT_EQ(row_read_field(frame_table.rows[65536].text, COL_ENERGY), 15);
}

TEST(ChainCodec, NothingHappensWhileNoChainIsOpen) {
    load_chain({0x00, 0x00});
    chain_parse_all(ChipId::tms5220);
    int count = frame_table.frame_count;
    chain_path[0] = '\0';
    chain_buffer.chain_length = 0;
    chain_parse_all(ChipId::tms5220);
    chain_parse_appended(ChipId::tms5220);
    EXPECT_EQ(chain_encode_all(ChipId::tms5220), 0);
    EXPECT_EQ(frame_table.frame_count, count);
    EXPECT_EQ(chain_buffer.chain_length, 0);
}

TEST(ChainCodec, TheOverflowCheckAgreesWithTheEncoder) {
    load_chain(std::vector<uint8_t>(CHAIN_CAPACITY, 0x00));
    chain_parse_all(ChipId::tms5220);
    EXPECT_EQ(chain_rows_overflow(ChipId::tms5220), 0);
    for (int i = 0; i < frame_table.frame_count; i++) std::memcpy(frame_table.rows[i].text + 8, "01", 2);
    auto before = chain_bytes();
    int over = chain_rows_overflow(ChipId::tms5220);
    EXPECT_EQ(chain_bytes(), before);  // nothing written
    EXPECT_EQ(over, chain_encode_all(ChipId::tms5220));
    EXPECT_GT(over, 0);
}

TEST(ChainCodec, TheStopCodesPlaceCountsOnlyStoredBits) {
    struct Case {
        bool stopped;
        int64_t end_bit;
        int64_t length;
        StopPlace place;
    };
    const Case cases[] = {
        {true, 4, 1, {true, 0, 0}},     // in the first byte, nothing after it
        {true, 8, 3, {true, 0, 2}},     // ends on the byte's last bit
        {true, 9, 3, {true, 1, 1}},     // one bit into the second byte
        {true, 24, 3, {true, 2, 0}},    // the last stored bit
        {true, 25, 3, {false, -1, 0}},  // its last bit lies past the stored bytes
        {false, 4, 3, {false, -1, 0}},  // no stop code was read
    };
    for (const Case& c : cases) {
        const StopPlace p = stop_place(c.stopped, c.end_bit, c.length);
        EXPECT_EQ(p.inside, c.place.inside) << c.end_bit << " of " << c.length;
        EXPECT_EQ(p.byte, c.place.byte) << c.end_bit << " of " << c.length;
        EXPECT_EQ(p.after, c.place.after) << c.end_bit << " of " << c.length;
    }
}
