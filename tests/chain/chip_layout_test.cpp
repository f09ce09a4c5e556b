// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <stdexcept>

#include <cstdlib>
#include <filesystem>

#include "chain/chain_file_io.h"
#include "chain/chip_variant.h"
#include "tests/chain/chain_test_util.h"
#include "tests/support/real_chains.h"

namespace fs = std::filesystem;

namespace {

// Every kind of frame, with pitch indices that fit a 5-bit field (the largest is 31).
std::vector<LpcFrame> mixed_frames() {
    return {make_frame(0, 0, 0),
            make_frame(9, 0, 31, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}),
            make_frame(5, 1, 17),
            make_frame(3, 0, 0, {1, 2, 3, 4}),
            make_frame(14, 0, 1, {31, 0, 15, 0, 15, 0, 15, 0, 7, 0}),
            make_frame(0, 0, 0),
            make_frame(7, 1, 0)};
}

}  // namespace

TEST(ChipLayout, NamesAndLayouts) {
    const struct {
        const char* name;
        ChipId id;
        int pitch_bits;
    } cases[] = {{"tms5100", ChipId::tms5100, 5}, {"tms5110a", ChipId::tms5110a, 5},
                 {"cd2801", ChipId::cd2801, 5},   {"cd2802", ChipId::cd2802, 5},
                 {"tms5200", ChipId::tms5200, 6}, {"tms5220", ChipId::tms5220, 6}};
    for (const auto& c : cases) {
        ChipId chip = ChipId::tms5220;
        ASSERT_TRUE(chip_from_name(c.name, &chip)) << c.name;
        EXPECT_EQ(chip, c.id);
        EXPECT_STREQ(chip_name(chip), c.name);
        EXPECT_EQ(chip_layout(chip).pitch_bits, c.pitch_bits) << c.name;
        EXPECT_EQ(chip_layout(chip).pitch_max, (1 << c.pitch_bits) - 1) << c.name;
    }
    for (const char* bad : {"", "TMS5220", "tms52", "tms5220 ", "5220"}) {
        ChipId chip = ChipId::cd2802;
        EXPECT_FALSE(chip_from_name(bad, &chip)) << bad;
        EXPECT_EQ(chip, ChipId::cd2802) << bad;
    }
    EXPECT_EQ(chip_name_list("|"), "tms5100|tms5110a|cd2801|cd2802|tms5200|tms5220");
    // No chip by default: a zeroed id, like any id outside the enumeration, names none, and
    // whatever is asked of it is refused.
    for (ChipId none : {ChipId{}, static_cast<ChipId>(-1), static_cast<ChipId>(CHIP_COUNT + 1), static_cast<ChipId>(99)}) {
        EXPECT_FALSE(chip_valid(none));
        EXPECT_THROW(chip_layout(none), std::invalid_argument);
        EXPECT_THROW(chip_name(none), std::invalid_argument);
        EXPECT_THROW(chip_index(none), std::invalid_argument);
    }
    for (int i = 0; i < CHIP_COUNT; i++) {
        EXPECT_TRUE(chip_valid(CHIP_ORDER[i]));
        EXPECT_EQ(chip_layout(CHIP_ORDER[i]).id, CHIP_ORDER[i]);
    }
}

TEST(ChipLayout, FrameLengthsFollowThePitchField) {
    const struct {
        LpcFrame frame;
        int bits_6, bits_5;
    } cases[] = {{make_frame(0, 0, 0), 4, 4},
                 {make_frame(9, 1, 20), 11, 10},
                 {make_frame(9, 0, 0), 29, 28},
                 {make_frame(9, 0, 1), 50, 49}};
    for (const auto& c : cases) {
        EXPECT_EQ(frame_bit_length(c.frame, ChipId::tms5220), c.bits_6);
        EXPECT_EQ(frame_bit_length(c.frame, ChipId::tms5200), c.bits_6);
        EXPECT_EQ(frame_bit_length(c.frame, ChipId::tms5100), c.bits_5);
        EXPECT_EQ(frame_bit_length(c.frame, ChipId::cd2802), c.bits_5);
    }
}

// The worked example's voiced frame in the 5-bit layout: the same fields, the pitch one
// bit narrower. Its bits, in reading order: 1001 0 01000 01100 11001 0111 1000 1001 1010
// 1011 011 100 101, then the ending.
TEST(ChipLayout, FiveBitPitchFrameHasItsOwnBytes) {
    load_chain({});
    set_rows({make_frame(9, 0, 8, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5})});
    ASSERT_EQ(chain_encode_all(ChipId::tms5100), 0);
    EXPECT_EQ(chain_buffer.chain_length, (49 + 12 - 1) / 8);
    chain_parse_all(ChipId::tms5100);
    ASSERT_EQ(frame_table.frame_count, 1);
    EXPECT_STREQ(frame_table.rows[0].text,
                 " 001    09     _    08    12  25  07  08  09  10  11  03  04  05");
    // The same bits read as 6-bit pitch take the k1 field's first bit into the pitch.
    chain_parse_all(ChipId::tms5220);
    EXPECT_EQ(row_read_field(frame_table.rows[0].text, COL_PITCH), 8 * 2 + 0);
}

TEST(ChipLayout, ChainsRoundTripInTheirOwnLayoutAndEndCleanlyOnlyThere) {
    for (ChipId own : {ChipId::tms5100, ChipId::tms5220}) {
        ChipId other = own == ChipId::tms5100 ? ChipId::tms5220 : ChipId::tms5100;
        SCOPED_TRACE(chip_name(own));
        load_chain({});
        std::vector<LpcFrame> frames;
        for (int i = 0; i < 12; i++)
            for (const LpcFrame& f : mixed_frames()) frames.push_back(f);
        set_rows(frames);
        auto expected = rows(static_cast<int>(frames.size()));
        ASSERT_EQ(chain_encode_all(own), 0);
        auto bytes = chain_bytes();

        chain_parse_all(own);
        ASSERT_EQ(rows(frame_table.frame_count), expected);
        ASSERT_EQ(chain_encode_all(own), 0);
        EXPECT_EQ(chain_bytes(), bytes);

        ChainEnd end = chain_scan_end(own);
        EXPECT_TRUE(end.stopped);
        EXPECT_TRUE(end.clean);
        EXPECT_EQ(end.frames, static_cast<int>(frames.size()));
        ChainEnd wrong = chain_scan_end(other);
        EXPECT_FALSE(wrong.clean);
        // The scan leaves the rows and the cursor as they were.
        EXPECT_EQ(rows(frame_table.frame_count), expected);
    }
}

TEST(ChipLayout, CleanEndAllowsPaddingOnly) {
    const struct {
        std::vector<uint8_t> bytes;
        bool clean;
    } cases[] = {
        {{0xff}, true},                    // no frames: the stop code in the first byte
        {{0x0f, 0x00, 0x00}, true},        // stop code, then zero padding
        {{0x0f, 0xff, 0x00}, true},
        {{0x0f, 0x12}, false},             // something follows the stop code
        {{0x00}, false},                   // silence, then the stop code only past the end
        {{}, false},
    };
    for (const auto& c : cases) {
        load_chain(c.bytes);
        EXPECT_EQ(chain_scan_end(ChipId::tms5220).clean, c.clean) << hex(c.bytes);
        EXPECT_EQ(chain_scan_end(ChipId::cd2801).clean, c.clean) << hex(c.bytes);
    }
}

// TMS5200 speech has a 6-bit pitch field: it reads to a clean end in that layout and,
// nearly always, not in the 5-bit one.
TEST(ChipLayout, RealSixBitChainsEndCleanlyOnlyInTheSixBitLayout) {
    std::vector<fs::path> chains;
    if (!real_chain_files(chains)) GTEST_SKIP() << "no real chains here";
    int files = 0, clean_6 = 0, clean_5 = 0;
    for (const fs::path& path : chains) {
        int count = 0;
        ASSERT_TRUE(real_chain_read(path, count)) << path;
        std::vector<uint8_t> original(chain_buffer.bytes, chain_buffer.bytes + count);
        load_chain(original);
        files++;
        if (chain_scan_end(ChipId::tms5200).clean) clean_6++;
        if (chain_scan_end(ChipId::tms5110a).clean) clean_5++;
        chain_parse_all(ChipId::tms5200);
        EXPECT_EQ(chain_scan_end(ChipId::tms5200).frames, frame_table.frame_count) << path;
    }
    EXPECT_EQ(files, 360);
    EXPECT_EQ(clean_6, files);
    EXPECT_LT(clean_5, files / 20);
}
