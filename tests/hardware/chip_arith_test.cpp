// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hardware/chip_arith.h"

namespace {

TEST(ChipArith, MultiplierFloorsAndWrapsItsOperand) {
    struct Case {
        int a, b, product;
    };
    const Case cases[] = {
        {114, 113 * 64, 1610}, {114, -4096, -912}, {-205, 1000, -401},  // floors, not toward zero
        {205, 1000, 400},      {100, 20000, -2494},                     // 20000 wraps to -12768
        {506, -16384, -16192}, {-512, -16384, 16384}, {1, -1, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(chip_multiply(c.a, c.b), c.product) << c.a << " x " << c.b;
    EXPECT_EQ(chip_wrap15(16580), -16188);
    EXPECT_EQ(chip_wrap15(-16385), 16383);
    EXPECT_FALSE(chip_outside15(-16384));
    EXPECT_TRUE(chip_outside15(16384));
}

// A parameter's values after IP 1..7, 0, with the shifts of each IP's B samples.
std::vector<int> interpolate_frame(int from, int to) {
    std::vector<int> values;
    int c = from;
    for (int ip = 1; ip <= 8; ip++) {
        int t0 = ip < 8 ? 25 * ip - 24 : CHIP_STOP_SAMPLES;
        const ChipSlot& slot = CHIP_SCHEDULE[static_cast<size_t>(t0 + 1)];  // the energy's B sample
        EXPECT_EQ(slot.param, 0);
        c = chip_interpolate(c, to, slot.shift, false, false);
        values.push_back(c);
    }
    return values;
}

TEST(ChipArith, InterpolationFloorsOnTheIpShifts) {
    EXPECT_EQ(interpolate_frame(33, 47), (std::vector<int>{34, 35, 36, 38, 40, 43, 45, 47}));
    EXPECT_EQ(interpolate_frame(47, 33), (std::vector<int>{45, 43, 41, 39, 37, 35, 34, 33}));
    EXPECT_EQ(interpolate_frame(-412, 226), (std::vector<int>{-333, -264, -203, -96, -16, 105, 165, 226}));
    EXPECT_EQ(chip_interpolate(10, 100, 3, true, false), 10);  // inhibited
    EXPECT_EQ(chip_interpolate(10, 100, 0, false, true), 0);   // zeroed
}

// Every parameter slot has one B sample per IP, at t0 + 2p + 1; t = 0 and PC 12 update nothing.
TEST(ChipArith, ScheduleUpdatesEachSlotOncePerIp) {
    int updates[12] = {};
    for (int t = 0; t < CHIP_FRAME_SAMPLES; t++) {
        const ChipSlot& s = CHIP_SCHEDULE[static_cast<size_t>(t)];
        if (s.param >= 0) updates[s.param]++;
    }
    for (int p = 0; p < 12; p++) EXPECT_EQ(updates[p], 8) << p;
    EXPECT_EQ(CHIP_SCHEDULE[0].param, -1);
    EXPECT_EQ(CHIP_SCHEDULE[25].param, -1);   // PC 12 of IP 1
    EXPECT_EQ(CHIP_SCHEDULE[4].param, 1);     // pitch in IP 1
    EXPECT_EQ(CHIP_SCHEDULE[179].param, 1);   // pitch in IP 0
    EXPECT_EQ(CHIP_SCHEDULE[199].param, 11);  // K10 in IP 0
    EXPECT_EQ(CHIP_SCHEDULE[199].shift, 0);
    EXPECT_EQ(CHIP_SCHEDULE[175].param, -1);  // PC 12 of IP 7
    EXPECT_EQ(CHIP_SCHEDULE[174].shift, 1);   // K10 in IP 7
}

TEST(ChipArith, DacSaturatesThenKeepsTheTopBits) {
    const int y[] = {0, 100, -17, -1, 2047, 2048, 16383, -2048, -2049, -16384};
    const int d[] = {0, 6, -2, -1, 127, 127, 127, -128, -128, -128};
    for (size_t i = 0; i < std::size(y); i++) EXPECT_EQ(chip_dac(y[i]), d[i]) << y[i];
}

// From reset, the sign of the noise at each of the first 16 speaking samples.
TEST(ChipArith, NoiseRegisterSignsFromReset) {
    std::string signs, stepped;
    uint16_t r = CHIP_NOISE_RESET, s = CHIP_NOISE_RESET;
    for (int i = 0; i < 16; i++) {
        signs += (r & 1) ? '-' : '+';
        r = CHIP_NOISE_AFTER_SAMPLE[r];
        for (int j = 0; j < CHIP_NOISE_STEPS; j++) s = chip_noise_step(s);
        EXPECT_EQ(r, s);
    }
    EXPECT_EQ(signs, "---++++-+-+-+--+");
    // Maximal length: 8191 steps back to the start, and not before.
    uint16_t v = CHIP_NOISE_RESET;
    int period = 0;
    do {
        v = chip_noise_step(v);
        period++;
    } while (v != CHIP_NOISE_RESET && period < 9000);
    EXPECT_EQ(period, 8191);
}

}  // namespace
