// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of an edited frame: each field's range on a chip, and the energy step on
// every row.
#include "chain/frame_edits.h"

#include <gtest/gtest.h>

#include "tests/chain/chain_test_util.h"

namespace {

// Checks the limits on single fields and on a whole typed frame, then the energy step applied to
// all rows at once. The step works on the shared frame table and chain buffer, so each case loads
// both afresh before it. Results are checked against the encoder: encoding the rows again must
// give the bytes the step left, and a refused step must report the encoder's own overflow.
const std::vector<int> K = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};

}  // namespace

TEST(FrameEdits, EachFieldIsHeldToItsRangeOnTheChip) {
    struct Case {
        int field;
        int value;
        ChipId chip;
        int held;
    };
    // The pitch limit follows the chip: 40 is cut to 31 with a 5-bit field, while a 6-bit one
    // takes up to 63. Energy ends at 14 because 15 is the stop code. The k limits narrow from 31
    // for the first two to 15 for k3 to k7 and 7 for k8 to k10.
    const Case cases[] = {
        {FIELD_ENERGY, -3, ChipId::tms5220, 0},  {FIELD_ENERGY, 15, ChipId::tms5220, 14},
        {FIELD_ENERGY, 14, ChipId::tms5100, 14}, {FIELD_REPEAT, 2, ChipId::tms5220, 1},
        {FIELD_REPEAT, 1, ChipId::tms5220, 1},   {FIELD_PITCH, 64, ChipId::tms5220, 63},
        {FIELD_PITCH, 63, ChipId::tms5200, 63},  {FIELD_PITCH, 40, ChipId::tms5100, 31},
        {FIELD_PITCH, 40, ChipId::cd2802, 31},   {FIELD_PITCH, -1, ChipId::tms5100, 0},
        {FIELD_K1, 32, ChipId::tms5220, 31},     {FIELD_K1 + 1, 31, ChipId::tms5220, 31},
        {FIELD_K1 + 2, 16, ChipId::tms5220, 15}, {FIELD_K1 + 6, 20, ChipId::tms5100, 15},
        {FIELD_K1 + 7, 8, ChipId::tms5220, 7},   {FIELD_K1 + 9, 31, ChipId::tms5220, 7},
        {FIELD_K1 + 9, -40, ChipId::tms5220, 0}, {FIELD_K1 + 4, 9, ChipId::tms5220, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame_field_bound(c.field, c.value, c.chip), c.held)
            << "field " << c.field << " value " << c.value << " on " << chip_name(c.chip);

    // A whole frame of typed values: every field held to its own range.
    const int32_t typed[FRAME_FIELDS] = {20, 3, 50, 40, 2, 99, 15, -1, 7, 16, 9, 8, 1};
    const LpcFrame f = frame_fields_bounded(typed, ChipId::tms5100);
    EXPECT_EQ(f.energy, 14);
    EXPECT_EQ(f.repeat, 1);
    EXPECT_EQ(f.pitch, 31);
    // Slot 0 is no typed field and stays 0, so k[i] is the field ki. The typed k1 of 40 becomes
    // 31, k3 of 99 becomes 15, k5 of -1 becomes 0 and k8 of 9 becomes 7.
    const int k[11] = {0, 31, 2, 15, 15, 0, 7, 15, 7, 7, 1};
    for (int i = 0; i <= 10; i++) EXPECT_EQ(f.k[i], k[i]) << "k" << i;
}

TEST(FrameEdits, AnEnergyStepMovesEveryRowWithinZeroToFourteenAndEncodesTheRows) {
    // silence, voiced, loudest, quietest, repeated, unvoiced
    const std::vector<LpcFrame> frames = {make_frame(0, 0, 0),  make_frame(9, 0, 40, K), make_frame(14, 0, 20, K),
                                          make_frame(1, 0, 30, K), make_frame(3, 1, 17), make_frame(12, 0, 0, {31, 0, 15, 1})};
    struct Case {
        int d;
        std::vector<int> energies;
    };
    // Rows at a limit stay there while the others move: with +1 the 14 remains 14, and with -1
    // both 0 and 1 end at 0. The limit applies to each row's result and not to the step, so +20 is
    // accepted and takes every row to 14.
    const Case cases[] = {{+1, {1, 10, 14, 2, 4, 13}}, {-1, {0, 8, 13, 0, 2, 11}}, {+20, {14, 14, 14, 14, 14, 14}}};
    for (const Case& c : cases) {
        load_chain({});
        set_rows(frames);
        const std::vector<std::string> before = rows(6);
        ASSERT_EQ(frame_rows_shift_energy(c.d, ChipId::tms5220), 0);
        ASSERT_EQ(frame_table.frame_count, 6);
        for (int i = 0; i < 6; i++) {
            const std::string row = frame_table.rows[i].text;
            EXPECT_EQ(row_read_field(row.c_str(), COL_ENERGY), c.energies[static_cast<size_t>(i)]) << c.d << " row " << i;
            // Only the two energy characters change: a silence row keeps its "<>".
            EXPECT_EQ(row.substr(0, COL_ENERGY), before[static_cast<size_t>(i)].substr(0, COL_ENERGY));
            // Repeat, pitch and k text must survive even where energy 0 or a repeat leaves them
            // out of the encoded bits.
            EXPECT_EQ(row.substr(COL_ENERGY + 2), before[static_cast<size_t>(i)].substr(COL_ENERGY + 2));
        }
        // The bytes are those the new rows encode to.
        const std::vector<std::string> shifted = rows(6);
        // Taken before the encoder runs again, as that call overwrites the same buffer.
        const std::vector<uint8_t> bytes = chain_bytes();
        chain_encode_all(ChipId::tms5220);
        EXPECT_EQ(hex(chain_bytes()), hex(bytes)) << c.d;
        EXPECT_EQ(rows(6), shifted);
    }
}

TEST(FrameEdits, AnEnergyStepThatWouldNotFitChangesNeitherRowsNorBytes) {
    // 65,536 silence frames fill 32 KB; once each speaks it takes 29 bits or more.
    load_chain(std::vector<uint8_t>(CHAIN_CAPACITY, 0x00));
    chain_parse_all(ChipId::tms5220);
    ASSERT_EQ(frame_table.frame_count, CHAIN_CAPACITY);
    const std::vector<std::string> rows_before = rows(frame_table.frame_count);
    const std::vector<uint8_t> bytes_before = chain_bytes();
    // With +1 a silence frame of 4 bits becomes an unvoiced one: 4 energy, 1 repeat, 6 pitch and
    // 18 bits for k1 to k4, 29 in all. The step must refuse as a whole, without leaving some rows
    // raised.
    const int over = frame_rows_shift_energy(+1, ChipId::tms5220);
    EXPECT_GT(over, 0);
    EXPECT_EQ(rows(frame_table.frame_count), rows_before);
    EXPECT_EQ(chain_bytes(), bytes_before);
    // The count is the encoder's own.
    for (int i = 0; i < frame_table.frame_count; i++) std::memcpy(frame_table.rows[i].text + COL_ENERGY, "01", 2);
    // The rows now hold by hand what the refused step would have written, so both counts describe
    // the same frames.
    EXPECT_EQ(over, chain_rows_overflow(ChipId::tms5220));
}
