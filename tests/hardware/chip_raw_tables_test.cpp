// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "chain/chain_format.h"
#include "hardware/chip_raw_tables.h"
#include "synth/chip_tables.h"

namespace {

// The chips' own tables against the system's (the same shared figures on its scale): pitch
// one less where it is not 0, the same K and chirp, except that the tms5220 has the
// tms5110a's K and chirp; energies rise where the system's do and are 0 for the stop code.
TEST(ChipRawTables, FollowTheSystemTablesOfEachChip) {
    for (ChipId chip : CHIP_ORDER) {
        SCOPED_TRACE(chip_name(chip));
        const ChipRawTables& raw = chip_raw_tables(chip);
        const ChipTables& own = chip_tables(chip);
        const ChipTables& lpc = chip_tables(chip == ChipId::tms5220 ? ChipId::tms5110a : chip);
        EXPECT_EQ(raw.chip, chip);
        for (int i = 0; i < 64; i++) EXPECT_EQ(raw.pitch[i], own.pitch[i] > 0 ? own.pitch[i] - 1 : 0) << i;
        for (int i = 1; i <= 10; i++)
            for (int j = 0; j <= K_MAX[i]; j++) EXPECT_EQ(raw.k[i - 1][j], lpc.k[i][j]) << i << " " << j;
        for (int i = 0; i < CHIP_CHIRP_ENTRIES; i++) EXPECT_EQ(raw.chirp[i], lpc.chirp[i]) << i;
        EXPECT_EQ(raw.chirp[CHIP_CHIRP_ENTRIES - 1], 0);
        EXPECT_EQ(raw.energy[15], 0);
        for (int i = 1; i < 15; i++) {
            EXPECT_GE(raw.energy[i], raw.energy[i - 1]);
            EXPECT_EQ(raw.energy[i] == 0, own.energy[i] == 0);
        }
    }
    EXPECT_EQ(chip_raw_tables(ChipId::tms5220).energy[14], 114);
    EXPECT_EQ(chip_raw_tables(ChipId::tms5100).energy[14], 86);
    EXPECT_EQ(chip_raw_tables(ChipId::tms5220).k[0][17], -380);  // the system's set has -379
}

}  // namespace
