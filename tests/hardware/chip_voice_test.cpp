// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "hardware/chip_arith.h"
#include "hardware/chip_voice.h"
#include "tests/hardware/chip_test_util.h"

namespace {

std::vector<int> slice(const std::vector<int>& d, size_t from, size_t count) {
    return std::vector<int>(d.begin() + static_cast<long>(from), d.begin() + static_cast<long>(from + count));
}

// Check vector: one voiced frame (E 9, P 40) then stop, on tms5220 and tms5200.
TEST(ChipVoice, VoicedFrameCheckVector) {
    const std::vector<uint8_t> chain = {0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d, 0xfe};
    ModelRender r = render_bytes(ChipId::tms5220, chain);
    std::vector<int> d = dac_codes(r);
    ASSERT_EQ(d.size(), 400u);
    for (size_t i = 0; i <= 204; i++) ASSERT_EQ(d[i], 0) << i;
    EXPECT_EQ(slice(d, 205, 11), (std::vector<int>{3, 10, 27, 56, 92, 121, 127, 114, 94, 73, 41}));
    EXPECT_EQ(slice(d, 376, 24),
              (std::vector<int>{50, 43, 31, 14, -4, -21, -35, -44, -46, -41, -31, -15, 2, 19, 33, 43, 46,
                                42, 33, 19, 3, -14, -28, -38}));
    ASSERT_EQ(r.frames.size(), 2u);
    EXPECT_EQ(r.frame_start, (std::vector<int32_t>{24, 224}));
    EXPECT_EQ(r.frames[0].clipped + r.frames[1].clipped, 0);
    EXPECT_EQ(std::max(r.frames[0].peak, r.frames[1].peak), 2041);
    EXPECT_EQ(r.full_scale, 2048);

    std::vector<int> d5200 = dac_codes(render_bytes(ChipId::tms5200, chain));
    EXPECT_EQ(slice(d5200, 205, 11), (std::vector<int>{3, 9, 23, 40, 56, 56, 34, 8, -4, 1, -3}));
}

// Check vector: one unvoiced frame; noise at energy 23 with every K still 0 for three samples.
TEST(ChipVoice, UnvoicedFrameCheckVector) {
    std::vector<int> d = dac_codes(render_bytes(ChipId::tms5220, {0x09, 0x30, 0xd3, 0xe3, 0xff}));
    ASSERT_EQ(d.size(), 400u);
    for (size_t i = 0; i < 202; i++) ASSERT_EQ(d[i], 0) << i;
    EXPECT_EQ(slice(d, 202, 16),
              (std::vector<int>{-12, -12, -12, -22, -8, 16, 46, 74, 96, 108, 86, 36, -23, -79, -100, -86}));
}

// Check vector: a loud voiced frame clips from sample 207 and wraps from sample 222.
TEST(ChipVoice, LoudFrameClipsAndWraps) {
    const std::vector<uint8_t> chain = {0xa7, 0x63, 0x05, 0xa4, 0x41, 0x12, 0xfc};
    ModelRender r = render_bytes(ChipId::tms5220, chain);
    std::vector<int> d = dac_codes(r);
    ASSERT_EQ(d.size(), 400u);
    EXPECT_EQ(d[221], 127);
    EXPECT_EQ(d[222], -128);
    ASSERT_EQ(r.frames.size(), 2u);
    EXPECT_EQ(r.frames[0].wrapped + r.frames[1].wrapped, 11);
    EXPECT_EQ(r.frames[0].clipped + r.frames[1].clipped, 104);

    // The same frame through the frame-level steps: y before and after the wrap.
    std::vector<FrameMarks> marks;
    std::vector<int16_t> y =
        play_frames(ChipId::tms5220, {make_frame(14, 0, 46, {6, 20, 0, 4, 11, 0, 4, 4, 4, 0}), make_frame(15, 0, 0)}, &marks);
    ASSERT_EQ(y.size(), 400u);
    EXPECT_EQ(y[222], -16188);
    auto clips = [](int16_t v) { return v < -2048 || v > 2047; };
    EXPECT_EQ(std::find_if(y.begin(), y.end(), clips) - y.begin(), 207);
    EXPECT_EQ(std::count_if(y.begin(), y.end(), clips), 104);
    EXPECT_EQ(y[222] + 32768, 16580);
    EXPECT_EQ(marks[0].wrapped + marks[1].wrapped, 11);
    EXPECT_GE(marks[0].peak, 16580);
}

// A voiced frame of energy 14 with random K indices wraps about once in four on the tms5220.
TEST(ChipVoice, LoudRandomFramesWrapAboutOnceInFour) {
    std::mt19937 random(4);
    int wrapping = 0;
    const int n = 400;
    for (int i = 0; i < n; i++) {
        LpcFrame f = make_frame(14, 0, 1 + int(random() % 63));
        for (int k = 1; k <= 10; k++) f.k[k] = int(random() % unsigned(K_MAX[k] + 1));
        std::vector<FrameMarks> marks;
        play_frames(ChipId::tms5220, {f, make_frame(15, 0, 0)}, &marks);
        wrapping += marks[0].wrapped + marks[1].wrapped > 0;
    }
    EXPECT_GT(wrapping * 100, 20 * n);
    EXPECT_LT(wrapping * 100, 30 * n);
}

}  // namespace
