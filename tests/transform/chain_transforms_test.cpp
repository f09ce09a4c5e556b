// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "chain/frame_table.h"
#include "synth/coefficient_tables.h"
#include "tests/support/lpc_frames.h"
#include "tests/transform/transform_test_util.h"
#include "transform/frame_params.h"

namespace {

// Gives 0 for silence, 1 for unvoiced and 2 for voiced. Energy is tested first, so the pitch of a
// silent frame plays no part.
int kind_of(const LpcFrame& f) { return f.energy == 0 ? 0 : (f.pitch == 0 ? 1 : 2); }

}  // namespace

TEST(TransformSpeed, DoubleSpeedHalvesTheFramesAndKeepsTheVoicingPattern) {
    for (const std::string& name : DEMO_CHAINS) {
        std::vector<LpcFrame> in = demo_frames(name);
        FrameRange range = whole_chain(in);
        std::vector<LpcFrame> out = transform_speed(in, 2.0, &range, ChipId::tms5220);
        // lround takes halves upwards here, so 5 frames become 3 (from 2.5), matching input frames
        // 0, 2 and 4; the index 2 * j below therefore stays inside the input.
        ASSERT_EQ(out.size(), static_cast<size_t>(std::lround(in.size() / 2.0))) << name;
        // transform_speed rewrites the range to cover the result, so a caller can go on using it
        // as the selection.
        EXPECT_EQ(range.last, static_cast<int>(out.size()) - 1);
        // Every second frame, as the decoder hears it: kind, energy, pitch and k.
        std::vector<FrameParams> a = frames_resolve(in, ChipId::tms5220), b = frames_resolve(out, ChipId::tms5220);
        for (size_t j = 0; j < out.size(); j++) {
            ASSERT_EQ(kind_of(out[j]), kind_of(in[2 * j])) << name << " frame " << j;
            EXPECT_EQ(b[j].energy, a[2 * j].energy);
            EXPECT_EQ(b[j].pitch, a[2 * j].pitch);
            EXPECT_EQ(0, std::memcmp(b[j].k, a[2 * j].k, sizeof b[j].k)) << name << " frame " << j;
        }
    }
}

TEST(TransformSpeed, FactorsGiveTheirFrameCountsAndSlowFramesAreBlendedBetweenNeighbours) {
    std::vector<LpcFrame> in = demo_frames("numbers");
    const int n = static_cast<int>(in.size());
    for (double factor : {0.5, 0.8, 1.25, 1.7}) {
        FrameRange range = whole_chain(in);
        std::vector<LpcFrame> out = transform_speed(in, factor, &range, ChipId::tms5220);
        EXPECT_EQ(static_cast<int>(out.size()), std::lround(n / factor)) << factor;
    }
    // At half speed frame 2j is frame j, and frame 2j + 1 lies between frames j and j + 1.
    FrameRange range = whole_chain(in);
    std::vector<FrameParams> a = frames_resolve(in, ChipId::tms5220), b = frames_resolve(transform_speed(in, 0.5, &range, ChipId::tms5220), ChipId::tms5220);
    ASSERT_EQ(static_cast<int>(b.size()), 2 * n);
    int blended = 0;
    // Stops one short of the end, because the last frame has no following neighbour to blend with.
    for (int j = 0; j + 1 < n; j++) {
        EXPECT_EQ(b[2 * j].energy, a[j].energy);
        const FrameParams &lo = a[j], &hi = a[j + 1], &mid = b[2 * j + 1];
        // The bounds below are claimed only for two speaking frames of the same kind; a pair that
        // mixes kinds or is silent is not judged.
        if (frame_kind(lo) != frame_kind(hi) || frame_kind(lo) == FrameKind::Silence) continue;
        blended++;
        EXPECT_GE(mid.energy, std::min(lo.energy, hi.energy)) << j;
        EXPECT_LE(mid.energy, std::max(lo.energy, hi.energy)) << j;
        if (frame_kind(lo) == FrameKind::Voiced) {
            EXPECT_GE(mid.pitch, std::min(lo.pitch, hi.pitch)) << j;
            EXPECT_LE(mid.pitch, std::max(lo.pitch, hi.pitch)) << j;
        }
        // k1 is quantized to the entry nearest the mean: no farther than half a table step.
        double mean = (lo.k[1] + hi.k[1]) / 2.0;
        // The bound is half the gap between the neighbours plus 40: with k1 at -400 and -300 the
        // mean is -350, and the middle frame may lie up to 90 from it.
        EXPECT_LE(std::fabs(mid.k[1] - mean), std::fabs(lo.k[1] - hi.k[1]) / 2.0 + 40) << j;
    }
    // Keeps the loop from passing by skipping: more than half as many pairs as there are frames
    // must have been compared.
    EXPECT_GT(blended, n / 2);
}

TEST(TransformSpeed, ARangeChangesOnlyItsFrames) {
    std::vector<LpcFrame> in = demo_frames("hello");
    // Both ends are included: 10 to 29 is 20 frames, which double speed turns into 10, so the
    // range ends at 19 and the chain gets 10 frames shorter.
    FrameRange range{10, 29};
    std::vector<LpcFrame> out = transform_speed(in, 2.0, &range, ChipId::tms5220);
    EXPECT_EQ(range.first, 10);
    EXPECT_EQ(range.last, 19);
    ASSERT_EQ(out.size(), in.size() - 10);
    std::vector<FrameParams> a = frames_resolve(in, ChipId::tms5220), b = frames_resolve(out, ChipId::tms5220);
    for (int i = 0; i < 10; i++) EXPECT_TRUE(same_frame(out[i], in[i])) << i;
    // The shortened range ends at 19, so out[20] is in[30], hence the offset of 10.
    for (size_t i = 20; i < out.size(); i++) {
        // The frames after the range sound as before, though a repeat may now be written whole.
        EXPECT_EQ(b[i].energy, a[i + 10].energy) << i;
        EXPECT_EQ(b[i].pitch, a[i + 10].pitch) << i;
        EXPECT_EQ(0, std::memcmp(b[i].k, a[i + 10].k, sizeof b[i].k)) << i;
    }
    // Out-of-range requests change nothing.
    FrameRange bad{5, static_cast<int>(in.size())};
    EXPECT_EQ(transform_speed(in, 2.0, &bad, ChipId::tms5220).size(), in.size());
    range = whole_chain(in);
    EXPECT_EQ(transform_speed(in, 3.0, &range, ChipId::tms5220).size(), in.size());
}

// A shift of s semitones divides the period by 2^(s/12): 7 semitones turn 45 into 45 / 1.498 =
// 30.0, and half a semitone turns 40 into 38.9, which is stored as 39. A result beyond the table
// takes its end entry: 99 an octave down is 198 and gives 160.
TEST(TransformPitch, SemitonesScaleThePeriodsWithinTheTable) {
    struct Case {
        double semitones;
        int period, expected;
    } cases[] = {
        {12, 40, 20}, {12, 32, 16}, {12, 20, 16},  // 10 is below the table: its shortest period
        {12, 160, 81}, {-12, 40, 81}, {-12, 99, 160}, {7, 45, 30}, {0.5, 40, 39},
    };
    for (const Case& c : cases) {
        // A frame holds a pitch code, so the period is looked up backwards. The search stops at
        // code 63, and the ASSERT then reports a period that the table lacks.
        int index = 1;
        while (index < 63 && pitch_table[index] != c.period) index++;
        ASSERT_EQ(pitch_table[index], c.period);
        std::vector<LpcFrame> frames = {make_frame(9, 0, index, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5})};
        LpcFrame f = transform_pitch(frames, c.semitones, whole_chain(frames), ChipId::tms5220)[0];
        EXPECT_EQ(pitch_table[f.pitch], c.expected) << c.semitones << " on " << c.period;
    }
}

TEST(TransformPitch, AnOctaveUpHalvesEveryPeriodTheTableAllows) {
    for (const std::string& name : DEMO_CHAINS) {
        std::vector<LpcFrame> in = demo_frames(name);
        std::vector<LpcFrame> out = transform_pitch(in, 12, whole_chain(in), ChipId::tms5220);
        ASSERT_EQ(out.size(), in.size());
        for (size_t i = 0; i < in.size(); i++) {
            if (!voiced(in[i])) {
                EXPECT_TRUE(same_frame(out[i], in[i])) << name << " " << i;
                continue;
            }
            double half = pitch_table[in[i].pitch] / 2.0;
            int got = pitch_table[out[i].pitch];
            // 16 is the shortest period in the table. A period of 160 halves to 80 and gets 81, an
            // error of 1.25%, whereas 20 halves to 10 and has to end at 16.
            if (half >= 16)
                EXPECT_LE(std::fabs(got - half) / half, 0.035) << name << " " << i;  // the table's spacing
            else
                EXPECT_EQ(got, 16) << name << " " << i;
            EXPECT_EQ(out[i].energy, in[i].energy);
        }
    }
}

TEST(TransformPitch, MonotoneGivesEveryVoicedFrameOnePitch) {
    std::vector<LpcFrame> in = demo_frames("bonjour");
    FrameRange range{5, 40};
    std::vector<LpcFrame> out = transform_monotone(in, 33, range, ChipId::tms5220);
    int changed = 0;
    for (size_t i = 0; i < in.size(); i++) {
        bool inside = static_cast<int>(i) >= range.first && static_cast<int>(i) <= range.last;
        // Unvoiced frames are left out because pitch 0 is what marks them; code 33 would turn them
        // into voiced ones.
        if (inside && voiced(in[i])) {
            EXPECT_EQ(out[i].pitch, 33);
            changed++;
        } else {
            EXPECT_TRUE(same_frame(out[i], in[i])) << i;
        }
    }
    EXPECT_GT(changed, 10);
    // Code 64 lies one past the last pitch code, 63, so the request is refused and the frame stays
    // as it was.
    EXPECT_TRUE(same_frame(transform_monotone(in, 64, range, ChipId::tms5220)[6], in[6]));
}

// Energy 0 means silence and 15 ends the speech, so gain has to keep speaking frames between the
// two: 3 with -20 becomes 1, and 12 with 5 becomes 14.
TEST(TransformGain, StepsKeepEverySpeakingFrameInOneToFourteen) {
    std::vector<LpcFrame> in = demo_frames("attention");
    for (int steps : {-20, -3, 1, 5, 20}) {
        std::vector<LpcFrame> out = transform_gain(in, steps, whole_chain(in));
        for (size_t i = 0; i < in.size(); i++) {
            if (in[i].energy == 0) {
                EXPECT_EQ(out[i].energy, 0);
                continue;
            }
            EXPECT_EQ(out[i].energy, std::clamp(in[i].energy + steps, 1, 14)) << steps << " " << i;
            // Putting the old energy back shows that gain changed no other field.
            LpcFrame back = out[i];
            back.energy = in[i].energy;
            EXPECT_TRUE(same_frame(back, in[i]));
        }
    }
}

TEST(ChainSetFrames, TheResultBecomesTheChainOrIsRefusedWhole) {
    std::vector<LpcFrame> in = demo_frames("hello");
    FrameRange range = whole_chain(in);
    std::vector<LpcFrame> fast = transform_speed(in, 2.0, &range, ChipId::tms5220);
    std::string error;
    ASSERT_TRUE(chain_set_frames(fast, error, ChipId::tms5220)) << error;
    EXPECT_EQ(frame_table.frame_count, static_cast<int>(fast.size()));
    // Parsing the stored bytes again makes the comparison cover the encoding, not just the rows
    // that chain_set_frames left in the table.
    chain_parse_all(ChipId::tms5220);
    std::vector<LpcFrame> back = chain_frames();
    ASSERT_EQ(back.size(), fast.size());
    for (size_t i = 0; i < back.size(); i++) EXPECT_TRUE(same_frame(back[i], fast[i])) << i;

    // 7,000 voiced frames fit (43,750 bytes); at half speed they would not.
    std::vector<LpcFrame> many(7000, make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}));
    for (size_t i = 0; i < many.size(); i += 2) many[i].k[1] = 13;
    ASSERT_TRUE(chain_set_frames(many, error, ChipId::tms5220)) << error;
    std::vector<uint8_t> before(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
    range = whole_chain(many);
    // Half speed gives 14,000 frames; written whole at 50 bits each they would need 87,500 bytes,
    // above the limit of 65,536.
    std::vector<LpcFrame> slow = transform_speed(many, 0.5, &range, ChipId::tms5220);
    EXPECT_FALSE(chain_set_frames(slow, error, ChipId::tms5220));
    EXPECT_NE(error.find("65536"), std::string::npos) << error;
    // A refusal leaves both the bytes and the rows of the earlier chain in place, so a failed edit
    // loses nothing.
    EXPECT_EQ(std::vector<uint8_t>(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length), before);
    EXPECT_EQ(frame_table.frame_count, 7000);
}
