// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "synth/coefficient_tables.h"
#include "tests/support/lpc_frames.h"
#include "tests/transform/transform_test_util.h"
#include "transform/frame_params.h"

namespace fs = std::filesystem;

namespace {

// A failed ASSERT leaves only this helper, so a caller's loop still goes on to the next chain.
void expect_round_trip(const std::vector<LpcFrame>& frames, const std::string& name) {
    // Resolving turns codes into table values and repeats into explicit k; emitting has to find
    // the same codes and repeat flags again.
    std::vector<LpcFrame> back = frames_emit(frames_resolve(frames, ChipId::tms5220), ChipId::tms5220);
    ASSERT_EQ(back.size(), frames.size()) << name;
    for (size_t i = 0; i < frames.size(); i++) ASSERT_TRUE(same_frame(back[i], frames[i])) << name << " frame " << i;
}

}  // namespace

TEST(FrameParams, ResolveAndEmitGiveBackEveryFrameOfRealChains) {
    for (const std::string& name : DEMO_CHAINS) expect_round_trip(demo_frames(name), name);
    const char* root = std::getenv("BRANTHOLM_REALDATA");
    fs::path dir = root ? fs::path(root) / "ti99" : fs::path();
    // The skip comes after the demo chains, so those are checked even without the data folder. An
    // unset variable is tested first, and the empty path then never reaches is_directory.
    if (!root || !fs::is_directory(dir)) GTEST_SKIP() << "no real chains here";
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".lpc") continue;
        expect_round_trip(load_frames(entry.path()), entry.path().filename());
        files++;
    }
    // A folder that exists but holds no .lpc file is a failure, not a skip.
    EXPECT_GT(files, 0);
}

TEST(FrameParams, RepeatsResolveToTheKTheDecoderHolds) {
    // voiced, repeated voiced, unvoiced, repeated unvoiced (keeps k5..k10 = 0), silence,
    // repeated after silence (all k 0).
    std::vector<LpcFrame> frames = {
        make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}), make_frame(8, 1, 30),
        make_frame(7, 0, 0, {20, 10, 5, 6}), make_frame(6, 1, 0), make_frame(0, 0, 0), make_frame(5, 1, 20)};
    std::vector<FrameParams> p = frames_resolve(frames, ChipId::tms5220);
    for (int i = 1; i <= 10; i++) {
        EXPECT_EQ(p[1].k[i], p[0].k[i]);
        EXPECT_EQ(p[3].k[i], i <= 4 ? p[2].k[i] : 0);
        EXPECT_EQ(p[5].k[i], 0);
    }
    EXPECT_EQ(p[0].k[1], k1_table[12]);
    EXPECT_EQ(p[0].k[10], k10_table[5]);
    // Pitch stays the frame's own code, here 30, whereas the k values above have become table
    // entries.
    EXPECT_EQ(p[1].pitch, 30);
    EXPECT_EQ(frame_kind(p[3]), FrameKind::Unvoiced);
    EXPECT_EQ(frame_kind(p[4]), FrameKind::Silence);
}

TEST(FrameParams, ARepeatWhoseKTheDecoderNoLongerHoldsIsWrittenWhole) {
    // The voiced frame before the repeat is changed: the repeat must carry the old k itself.
    std::vector<LpcFrame> frames = {make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}), make_frame(8, 1, 40)};
    std::vector<FrameParams> p = frames_resolve(frames, ChipId::tms5220);
    // Entry 0 of each table replaces the k of the first frame, so a repeat would now make the
    // decoder use the wrong values. The second frame has to drop its flag and bring its own codes
    // 12, 25 and so on.
    for (int i = 1; i <= 10; i++) p[0].k[i] = k_tables[i][0];
    std::vector<LpcFrame> out = frames_emit(p, ChipId::tms5220);
    EXPECT_EQ(out[1].repeat, 0);
    EXPECT_TRUE(same_frame(out[1], make_frame(8, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5})));
}

// Code 0 means unvoiced for pitch and silence for energy, and energy 15 ends the speech, so the
// results stay within 1 to 63 and 1 to 14; k has no such code and starts at 0. A period of 1
// therefore gives code 1, and one of 1000 gives 63.
TEST(FrameParams, NearestIndicesStayInsideTheTables) {
    struct Case {
        double period;
        int index;
    } cases[] = {{1, 1}, {16, 1}, {20, 5}, {44, 29}, {80, 45}, {159, 63}, {1000, 63}};
    for (const Case& c : cases) EXPECT_EQ(nearest_pitch_index(c.period, ChipId::tms5220), c.index) << c.period;
    EXPECT_EQ(nearest_energy_index(0, ChipId::tms5220), 1);
    EXPECT_EQ(nearest_energy_index(1e6, ChipId::tms5220), 14);
    EXPECT_EQ(nearest_energy_index(57, ChipId::tms5220), 9);
    EXPECT_EQ(nearest_k_index(1, -1000, ChipId::tms5220), 0);
    EXPECT_EQ(nearest_k_index(8, 1000, ChipId::tms5220), 7);
    EXPECT_EQ(nearest_k_index(10, 130, ChipId::tms5220), 5);  // 128 is the sixth entry
}
