// SPDX-License-Identifier: GPL-3.0-or-later
// The formats' own frame reader and writer against the document's parser and encoder.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "chain/chain_codec.h"
#include "formats/frame_stream.h"
#include "tests/chain/chain_test_util.h"
#include "tests/formats/formats_test_util.h"

namespace {

// Parses `bytes` with the document's parser: the rows and the chain it re-encodes to.
std::vector<std::string> document_rows(const std::vector<uint8_t>& bytes, std::vector<uint8_t>* encoded) {
    // The document's parser and encoder share global state, the loaded chain and `frame_table`, so
    // the order is fixed: load, parse, copy the rows out, encode, then take the bytes.
    load_chain(bytes, 0x55);
    chain_parse_all(ChipId::tms5220);
    std::vector<std::string> r = rows(frame_table.frame_count);
    chain_encode_all(ChipId::tms5220);
    *encoded = chain_bytes();
    return r;
}

}  // namespace

TEST(FrameStream, ReadsAndWritesAsTheDocumentParserAndEncoderDo) {
    // A silent frame takes four bits, so 65,536 zero bytes could hold 131,072 of them, twice the
    // frames a chain may have: both readers must stop at the same one.
    std::vector<std::vector<uint8_t>> chains = {
        {}, {0xff}, {0xf0}, bytes_of("\xa9\x30\xd3\x23\xab\x9d\xfe"), bytes_of("\xb9\xf8"),
        bytes_of("\xa9\x30\xd3\x23\xab\x9d"),  // no stop code: the reader completes it with 1-bits
        demo_chain("hello"), demo_chain("numbers"), std::vector<uint8_t>(65536, 0),
    };
    // The fixed seed repeats the same 200 chains on each run. Lengths go from 0 to 299 bytes, and
    // few end on a proper stop code.
    std::mt19937 random(1234);
    for (int n = 0; n < 200; n++) {
        std::vector<uint8_t> c(random() % 300);
        for (uint8_t& b : c) b = static_cast<uint8_t>(random());
        chains.push_back(c);
    }
    for (const auto& c : chains) {
        std::vector<uint8_t> encoded;
        std::vector<std::string> expected = document_rows(c, &encoded);
        ChainFrames read = chain_frames_read(c, ChipId::tms5220);
        // Fatal on a mismatch, as the loop below indexes `read.frames` up to the expected count.
        ASSERT_EQ(read.frames.size(), expected.size()) << hex(c);
        for (size_t i = 0; i < expected.size(); i++)
            ASSERT_EQ(frame_row_text(static_cast<int>(i), read.frames[i]), expected[i]) << i;
        EXPECT_EQ(chain_frames_write(read.frames, nullptr, ChipId::tms5220), encoded) << hex(c);
    }
}

TEST(FrameStream, WorkedExamplesAndTheStopCode) {
    // Fields go out lowest bit of the byte first and the last byte is filled with 1-bits: no
    // frames leave the stop code 1111 plus filling, 0xff; a silent frame puts 0000 in the low
    // half, 0xf0.
    EXPECT_EQ(chain_frames_write({}, nullptr, ChipId::tms5220), std::vector<uint8_t>{0xff});
    EXPECT_EQ(chain_frames_write({make_frame(0, 0, 0)}, nullptr, ChipId::tms5220), std::vector<uint8_t>{0xf0});
    EXPECT_EQ(hex(chain_frames_write({make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5})}, nullptr, ChipId::tms5220)),
              "a9 30 d3 23 ab 9d fe");
    // The length 9 is given because the literal holds zero bytes. The frame fills 50 bits and the
    // stop code bits 50 to 53, inside the seventh byte, which leaves two bytes after it.
    ChainSummary s = chain_summary(bytes_of(std::string("\xa9\x30\xd3\x23\xab\x9d\xfe\x00\x00", 9)), ChipId::tms5220);
    EXPECT_EQ(s.frames, 1);
    EXPECT_DOUBLE_EQ(s.seconds_8000, 0.05);
    EXPECT_TRUE(s.stop_inside);
    EXPECT_EQ(s.bytes_after_stop, 2);
    EXPECT_FALSE(chain_summary(bytes_of("\xa9\x30\xd3\x23\xab\x9d"), ChipId::tms5220).stop_inside);
}

TEST(FrameStream, BitReversedChainsAreRecognisedAndOnlyThem) {
    for (const char* name : {"hello", "bonjour", "numbers", "ready", "attention"}) {
        std::vector<uint8_t> chain = demo_chain(name);
        // The reversal check means something only for a chain that ends cleanly as it stands.
        ASSERT_TRUE(chain_ends_cleanly(chain, ChipId::tms5220)) << name;
        EXPECT_FALSE(chain_looks_bit_reversed(chain, ChipId::tms5220)) << name;
        std::vector<uint8_t> reversed = bytes_bit_reversed(chain);
        EXPECT_EQ(bytes_bit_reversed(reversed), chain);
        EXPECT_TRUE(chain_looks_bit_reversed(reversed, ChipId::tms5220)) << name;
    }
    // Bits turn round within each byte and the bytes keep their places: 0xa9 is 10101001, reversed
    // 10010101, 0x95.
    EXPECT_EQ(bytes_bit_reversed({0x01, 0x80, 0xa9}), (std::vector<uint8_t>{0x80, 0x01, 0x95}));
    // A chain cut short is no reversed chain: neither reading ends cleanly.
    EXPECT_FALSE(chain_looks_bit_reversed(bytes_of("\xa9\x30\xd3\x23\xab\x9d"), ChipId::tms5220));
    EXPECT_FALSE(chain_looks_bit_reversed({}, ChipId::tms5220));
}

// A chain completed with its stop code plays the same frames whatever follows it (an
// array in flash); one that has its stop code is left as it is.
TEST(FrameStream, AChainIsCompletedWithTheBytesOfItsStopCode) {
    const struct {
        std::string bytes;
        int added;
    } cases[] = {
        {"", 1},                                  // the stop code alone
        {"\xa9\x30\xd3\x23\xab\x9d", 1},          // a frame, and no room for the stop code
        {"\xa9\x30\xd3\x23\xab", 2},              // the frame cut in its k10 field
        {"\xa9\x30\xd3\x23\xab\x9d\xfe", 0},      // stop code inside
        {std::string("\xf0\x00", 2), 0},          // silence, stop code, a byte after it
    };
    for (ChipId chip : {ChipId::tms5220, ChipId::tms5100}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(hex(bytes_of(c.bytes)));
            const std::vector<uint8_t> bytes = bytes_of(c.bytes);
            int added = -1;
            std::vector<uint8_t> done = chain_with_stop_code(bytes, chip, &added);
            if (chip == ChipId::tms5220) {
                EXPECT_EQ(added, c.added);
            }
            ASSERT_EQ(done.size(), bytes.size() + static_cast<size_t>(added));
            EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), done.begin()));
            EXPECT_TRUE(chain_summary(done, chip).stop_inside);
            std::vector<uint8_t> in_flash = done;
            in_flash.insert(in_flash.end(), 16, 0x00);
            ChainFrames read = chain_frames_read(in_flash, chip);
            EXPECT_EQ(read.frames.size(), chain_frames_read(bytes, chip).frames.size());
            EXPECT_TRUE(read.stopped);
        }
    }
}
