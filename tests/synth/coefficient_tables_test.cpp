// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "synth/coefficient_tables.h"

// Pins chosen entries of the global coefficient tables to literal values and checks that each k
// table rises strictly within the open range -512 to 512.
TEST(CoefficientTables, MarkersAndFixedEntries) {
    EXPECT_EQ(energy_table[15], END_ENERGY);
    EXPECT_EQ(END_ENERGY, 511);
    EXPECT_EQ(pitch_table[0], 0);
    EXPECT_EQ(pitch_table[63], 160);
    EXPECT_EQ(k10_table[5], 128);
    EXPECT_EQ(chirp_table[40], 1);
    for (int i = 41; i < 162; i++) EXPECT_EQ(chirp_table[i], 0) << i;
    // Each step adds the remaining difference divided by its divisor, truncated. From 0 to 80 the
    // values run 10, 18, 25, 38, 48, 64, 72, 80; the final divisor of 1 is what makes the target
    // exact.
    const int8_t divisors[8] = {8, 8, 8, 4, 4, 2, 2, 1};
    for (int q = 0; q < 8; q++) EXPECT_EQ(interp_divisors[q], divisors[q]);
}

TEST(CoefficientTables, KTablesRiseAndStayBelowOne) {
    // Slot 0 is a placeholder, since the k tables are numbered from 1.
    const int sizes[11] = {0, 32, 32, 16, 16, 16, 16, 16, 8, 8, 8};
    for (int i = 1; i <= 10; i++) {
        for (int j = 0; j < sizes[i]; j++) {
            EXPECT_LT(k_tables[i][j], 512) << "k" << i << "[" << j << "]";
            EXPECT_GT(k_tables[i][j], -512) << "k" << i << "[" << j << "]";
            if (j > 0) {
                EXPECT_GT(k_tables[i][j], k_tables[i][j - 1]) << "k" << i << "[" << j << "]";
            }
        }
    }
    // Spot checks against the listed values.
    EXPECT_EQ(k1_table[0], -501);
    EXPECT_EQ(k1_table[31], 437);
    EXPECT_EQ(k2_table[31], 506);
    EXPECT_EQ(k3_table[0], -440);
    EXPECT_EQ(k4_table[15], 504);
    EXPECT_EQ(k5_table[7], -4);
    EXPECT_EQ(k6_table[6], 12);
    EXPECT_EQ(k7_table[14], 360);
    EXPECT_EQ(k8_table[3], 28);
    EXPECT_EQ(k9_table[7], 308);
}
