// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "chain/chain_format.h"
#include "synth/chip_tables.h"
#include "synth/coefficient_tables.h"
#include "tests/support/mini_json.h"

namespace fs = std::filesystem;

// Checks the per-chip synthesis tables from three sides. The tms5220 set is compared with the
// global tables, then every chip's set is held to the structural rules the synthesizer relies on,
// and finally each set is compared with the JSON file. Chips are walked through CHIP_ORDER, and
// chip_layout supplies the limits for tables whose used length depends on the chip.
TEST(ChipTables, Tms5220IsTheSystemsOwnTableSet) {
    const ChipTables& t = chip_tables(ChipId::tms5220);
    // A second call must return the same object, so a reference to a table set can be kept and is
    // not a copy rebuilt on each call.
    EXPECT_EQ(&chip_tables(ChipId::tms5220), &t);
    for (int i = 0; i < 16; i++) EXPECT_EQ(t.energy[i], energy_table[i]) << i;
    for (int i = 0; i < 64; i++) EXPECT_EQ(t.pitch[i], pitch_table[i]) << i;
    // k tables are numbered from 1, and K_MAX[k] is the highest valid index rather than a size,
    // hence the inclusive bound.
    for (int k = 1; k <= 10; k++)
        for (int j = 0; j <= K_MAX[k]; j++) EXPECT_EQ(t.k[k][j], k_tables[k][j]) << "k" << k << "[" << j << "]";
    for (int i = 0; i < 162; i++) EXPECT_EQ(t.chirp[i], chirp_table[i]) << i;
    // The chip set's chirp is longer than the global one, so the positions past 161 must be zero
    // padding.
    for (int i = 162; i < CHIRP_SIZE; i++) EXPECT_EQ(t.chirp[i], 0) << i;
}

TEST(ChipTables, EveryChipIsWellFormed) {
    for (ChipId chip : CHIP_ORDER) {
        const ChipTables& t = chip_tables(chip);
        const ChipLayout& layout = chip_layout(chip);
        EXPECT_EQ(t.chip, chip);
        EXPECT_EQ(t.energy[0], 0) << layout.name;
        EXPECT_EQ(t.energy[15], END_ENERGY) << layout.name;
        EXPECT_EQ(t.pitch[0], 0) << layout.name;
        // Strictly rising from 0 means that every index above 0 gives a nonzero period; a zero
        // period would select noise instead of the chirp.
        for (int i = 1; i <= layout.pitch_max; i++) {
            EXPECT_GT(t.pitch[i], t.pitch[i - 1]) << layout.name << " pitch " << i;
            // The pitch counter runs 0..period: the chirp covers every position.
            EXPECT_LT(t.pitch[i], CHIRP_SIZE) << layout.name;
        }
        // The array has 64 slots for every chip. One with fewer pitch bits fills only the first
        // pitch_max + 1, and the rest must stay zero.
        for (int i = layout.pitch_max + 1; i < 64; i++) EXPECT_EQ(t.pitch[i], 0) << layout.name;
        for (int k = 1; k <= 10; k++)
            for (int j = 0; j <= K_MAX[k]; j++) {
                // Coefficients are divided by 512 in the lattice, so these strict bounds keep each
                // reflection factor between -1 and 1.
                EXPECT_GT(t.k[k][j], -512) << layout.name;
                EXPECT_LT(t.k[k][j], 512) << layout.name;
            }
    }
}

// The compiled tables are generated from the shared table file; they must still be the
// file's figures, field for field.
TEST(ChipTables, EqualTheSharedTableFile) {
    fs::path file = fs::path(BRANTHOLM_CHIPS) / "chip_tables.json";
    if (!fs::is_regular_file(file)) GTEST_SKIP() << "no chip table file at " << file;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    JsonValue root = JsonReader(text.str()).read();
    EXPECT_EQ(root["default"].text, "tms5220");
    const JsonValue& order = root["order"];
    // This must stop the test on a mismatch, because the loop below indexes the items up to
    // CHIP_COUNT.
    ASSERT_EQ(order.items.size(), static_cast<size_t>(CHIP_COUNT));
    for (int i = 0; i < CHIP_COUNT; i++) EXPECT_EQ(order.items[i].text, chip_name(CHIP_ORDER[i]));
    ASSERT_EQ(root["variants"].members.size(), static_cast<size_t>(CHIP_COUNT));

    for (ChipId chip : CHIP_ORDER) {
        const char* name = chip_name(chip);
        SCOPED_TRACE(name);
        const JsonValue& v = root["variants"][name];
        const ChipTables& t = chip_tables(chip);
        EXPECT_EQ(v["pitch_bits"].number, chip_layout(chip).pitch_bits);
        // The width and the highest index must agree: 6 bits give 1 << 6 = 64 entries, so
        // pitch_max is 63.
        EXPECT_EQ(int64_t{1} << v["pitch_bits"].number, chip_layout(chip).pitch_max + 1);

        auto energy = v["energy"].numbers();
        ASSERT_EQ(energy.size(), 16u);
        for (int i = 0; i < 16; i++) EXPECT_EQ(t.energy[i], energy[i]) << "energy " << i;

        auto pitch = v["pitch"].numbers();
        ASSERT_EQ(pitch.size(), static_cast<size_t>(chip_layout(chip).pitch_max + 1));
        for (size_t i = 0; i < pitch.size(); i++) EXPECT_EQ(t.pitch[i], pitch[i]) << "pitch " << i;

        auto k_bits = v["k_bits"].numbers();
        ASSERT_EQ(v["k"].items.size(), 10u);
        for (int k = 1; k <= 10; k++) {
            EXPECT_EQ(k_bits[k - 1], K_BITS[k]);
            // The file's lists count from 0, so k1 is items[0], while the program's k arrays count
            // from 1.
            auto table = v["k"].items[k - 1].numbers();
            ASSERT_EQ(table.size(), static_cast<size_t>(K_MAX[k] + 1));
            for (int j = 0; j <= K_MAX[k]; j++) EXPECT_EQ(t.k[k][j], table[j]) << "k" << k << "[" << j << "]";
        }

        auto chirp = v["chirp"].numbers();
        ASSERT_LE(chirp.size(), static_cast<size_t>(CHIRP_SIZE));
        // The file may list fewer chirp entries than CHIRP_SIZE; positions beyond its end are
        // expected to be 0.
        for (int i = 0; i < CHIRP_SIZE; i++)
            EXPECT_EQ(t.chirp[i], i < static_cast<int>(chirp.size()) ? chirp[i] : 0) << "chirp " << i;
    }
}
