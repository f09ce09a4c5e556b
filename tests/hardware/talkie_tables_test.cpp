// SPDX-License-Identifier: GPL-3.0-or-later
#include "hardware/talkie_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "chain/chain_format.h"
#include "tests/support/mini_json.h"

namespace fs = std::filesystem;

// The player's tables are the TMS5220 pitch and K of the shared table file on the player's
// scales, the TMS5200 chirp cut to 21 entries, and an energy list of its own that is the
// TMS5220 energies halved and rounded up, but for index 9.
TEST(TalkieTables, FollowTheSharedTableFile) {
    fs::path file = fs::path(BRANTHOLM_CHIPS) / "chip_tables.json";
    if (!fs::is_regular_file(file)) GTEST_SKIP() << "no chip table file at " << file;
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    JsonValue root = JsonReader(text.str()).read();
    const JsonValue& t5220 = root["variants"]["tms5220"];

    auto energy = t5220["energy"].numbers();
    ASSERT_EQ(energy.size(), 16u);
    for (int i = 0; i < TALKIE_ENERGY_COUNT; i++)
        EXPECT_EQ(TALKIE_ENERGY[i], i == 9 ? 32 : (energy[i] + 1) / 2) << "energy " << i;
    EXPECT_EQ((energy[9] + 1) / 2, 29);

    auto pitch = t5220["pitch"].numbers();
    ASSERT_EQ(pitch.size(), 64u);
    for (int i = 0; i < 64; i++)
        EXPECT_EQ(TALKIE_PITCH[i], pitch[i]) << "pitch " << i;

    ASSERT_EQ(t5220["k"].items.size(), 10u);
    for (int k = 1; k <= 10; k++) {
        auto values = t5220["k"].items[k - 1].numbers();
        ASSERT_EQ(values.size(), static_cast<size_t>(K_MAX[k] + 1)) << "k" << k;
        for (int j = 0; j <= K_MAX[k]; j++) {
            if (k <= 2) {
                EXPECT_EQ(TALKIE_K[k][j], values[j] * 64) << "k" << k << "[" << j << "]";
            } else {
                EXPECT_EQ(values[j] % 4, 0) << "k" << k << "[" << j << "]";
                EXPECT_EQ(TALKIE_K[k][j], values[j] / 4) << "k" << k << "[" << j << "]";
            }
        }
        for (int j = K_MAX[k] + 1; j < 32; j++)
            EXPECT_EQ(TALKIE_K[k][j], 0);
    }

    auto chirp = root["variants"]["tms5200"]["chirp"].numbers();
    ASSERT_GE(chirp.size(), static_cast<size_t>(TALKIE_CHIRP_SIZE));
    for (int i = 0; i < TALKIE_CHIRP_SIZE; i++)
        EXPECT_EQ(TALKIE_CHIRP[i], chirp[i]) << "chirp " << i;
    for (size_t i = TALKIE_CHIRP_SIZE; i < chirp.size(); i++)
        EXPECT_EQ(chirp[i], 0) << "chirp " << i;
    EXPECT_NE(t5220["chirp"].numbers()[1], TALKIE_CHIRP[1]); // not the TMS5220's own chirp
}

// The products' bounds: K3..K10 fit 8 signed bits, K1, K2 times a 16-bit state fit 32 bits.
TEST(TalkieTables, FitThePlayersWidths) {
    for (int k = 1; k <= 10; k++)
        for (int j = 0; j <= K_MAX[k]; j++) {
            EXPECT_GE(TALKIE_K[k][j], k <= 2 ? -32768 : -128);
            EXPECT_LE(TALKIE_K[k][j], k <= 2 ? 32767 : 127);
        }
    for (int i = 1; i < 64; i++)
        EXPECT_LT(TALKIE_PITCH[i], 256); // the 8-bit period counter
    for (int i = 0; i < TALKIE_CHIRP_SIZE; i++)
        EXPECT_GE(TALKIE_CHIRP[i], 0);
}
