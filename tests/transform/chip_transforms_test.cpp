// SPDX-License-Identifier: GPL-3.0-or-later
// The transforms on every chip of the family, through that chip's tables and layout.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>

#include "chain/chip_variant.h"
#include "hardware/playback_model.h"
#include "synth/chain_render.h"
#include "synth/chip_tables.h"
#include "synth/frame_synth.h"
#include "tests/support/lpc_frames.h"
#include "tests/transform/transform_test_util.h"
#include "transform/clip_check.h"
#include "transform/frame_bytes.h"
#include "transform/frame_params.h"

namespace {

// Runs of voiced, repeated, unvoiced and silent frames with indices valid on `chip`.
std::vector<LpcFrame> random_frames(ChipId chip, unsigned seed, int count) {
    // A fixed seed makes a failure repeatable. Both bounds of pick are inclusive.
    std::mt19937 gen(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); };
    std::vector<LpcFrame> frames;
    const int pitch_max = chip_layout(chip).pitch_max;
    // Voiced pitch wanders from here by at most two steps a frame and is clamped to 1 or more,
    // because 0 would mean an unvoiced frame.
    int pitch = pick(1, pitch_max);
    // The length is checked only between runs, so the result can exceed `count` by up to five
    // frames: at 299 of 300, a run of six ends at 305.
    while (static_cast<int>(frames.size()) < count) {
        // One run in ten is silent (0), two are unvoiced (1 and 2) and seven are voiced (3 to 9).
        // The kind holds for the whole run.
        int kind = pick(0, 9);
        int run = pick(1, 6);
        for (int n = 0; n < run; n++) {
            LpcFrame f{};
            if (kind == 0) {
                frames.push_back(f);
                continue;
            }
            f.energy = pick(1, 14);
            f.pitch = kind <= 2 ? 0 : std::clamp(pitch + pick(-2, 2), 1, pitch_max);
            // An unvoiced frame leaves the last voiced pitch in place, so the next voiced run
            // carries on from it.
            pitch = f.pitch ? f.pitch : pitch;
            // The first frame of a run never repeats, so a repeat follows a frame of the same
            // voicing. Its coefficients stay zero; unvoiced frames fill only the first four.
            f.repeat = n > 0 && pick(0, 2) == 0;
            if (!f.repeat)
                for (int i = 1; i <= (f.pitch ? 10 : 4); i++) f.k[i] = pick(0, K_MAX[i]);
            frames.push_back(f);
        }
    }
    return frames;
}

// Encodes the frames, replacing the open chain, and reports whether playback of the bytes clips
// with any of the seeds.
bool playback_clips(const std::vector<LpcFrame>& frames, ChipId chip) {
    std::string error;
    std::strcpy(chain_path, "test.lpc");
    EXPECT_TRUE(chain_set_frames(frames, error, chip)) << error;
    bool clips = false;
    for (unsigned seed = 1; seed <= CLIP_SEEDS; seed++) {
        const std::vector<uint8_t> samples =
            model_render({PlaybackModel::brantholm, chip, 4, seed}, chain_buffer.bytes, chain_buffer.chain_length)
                .samples;
        // At volume 4 a clipped sample shows up as 8 or 248, which is 120 either side of the
        // midpoint 128.
        clips |= std::any_of(samples.begin(), samples.end(), [](uint8_t s) { return s == 8 || s == 248; });
    }
    return clips;
}

}  // namespace

TEST(ChipTransforms, FramesComeBackWholeAndThroughTheChain) {
    for (ChipId chip : CHIP_ORDER) {
        std::vector<LpcFrame> frames = random_frames(chip, 7, 300);
        // First round trip: resolving and emitting, with no bytes involved. The second one below
        // goes through the encoded chain.
        std::vector<LpcFrame> back = frames_emit(frames_resolve(frames, chip), chip);
        for (size_t i = 0; i < frames.size(); i++) ASSERT_TRUE(same_frame(back[i], frames[i])) << chip_name(chip) << " " << i;
        std::string error;
        std::strcpy(chain_path, "test.lpc");
        ASSERT_TRUE(chain_set_frames(frames, error, chip)) << error;
        back = chain_frames();
        // Must hold before the loop indexes both lists.
        ASSERT_EQ(back.size(), frames.size()) << chip_name(chip);
        for (size_t i = 0; i < frames.size(); i++)
            ASSERT_TRUE(same_frame(back[i], frames[i]) || (frames[i].energy == 0 && back[i].energy == 0))
                << chip_name(chip) << " " << i;
    }
}

TEST(ChipTransforms, AnOctaveUpTakesTheChipsNearestPeriodWithinItsPitchField) {
    for (ChipId chip : CHIP_ORDER) {
        const ChipTables& t = chip_tables(chip);
        const int pitch_max = chip_layout(chip).pitch_max;
        std::vector<LpcFrame> in = random_frames(chip, 11, 300);
        std::vector<LpcFrame> out = transform_pitch(in, 12, whole_chain(in), chip);
        for (size_t n = 0; n < in.size(); n++) {
            if (!voiced(in[n])) {
                EXPECT_EQ(out[n].pitch, in[n].pitch);
                continue;
            }
            ASSERT_GE(out[n].pitch, 1);
            ASSERT_LE(out[n].pitch, pitch_max) << chip_name(chip);
            // Twelve semitones up halves the period, so the ideal is half the input's table value,
            // which the table may not contain.
            double half = t.pitch[in[n].pitch] / 2.0;
            // The distance is a ratio, as pitch is heard: for an ideal of 40, a period of 44
            // (0.095) is nearer than 36 (0.105), though both are 4 away. The 1e-12 below absorbs
            // rounding when two entries tie.
            double error = std::fabs(std::log(t.pitch[out[n].pitch] / half));
            for (int i = 1; i <= pitch_max; i++)
                EXPECT_LE(error, std::fabs(std::log(t.pitch[i] / half)) + 1e-12) << chip_name(chip) << " " << n;
        }
        FrameRange range = whole_chain(in);
        std::vector<LpcFrame> fast = transform_speed(in, 2.0, &range, chip);
        for (const LpcFrame& f : fast) ASSERT_LE(f.pitch, pitch_max);
    }
}

TEST(ChipTransforms, LoudestIsHeardWithoutClippingOnEveryChip) {
    for (ChipId chip : CHIP_ORDER) {
        std::vector<LpcFrame> in = random_frames(chip, 5, 120);
        // Capping energy at 6 leaves eight steps up to 14, so there is room to raise the frames
        // and one step past the loudest gain still changes them.
        for (LpcFrame& f : in)
            if (f.energy) f.energy = std::min(f.energy, 6);
        LoudestGain loudest = loudest_gain(in, whole_chain(in), chip);
        ASSERT_TRUE(loudest.found) << chip_name(chip);
        EXPECT_FALSE(playback_clips(transform_gain(in, loudest.steps, whole_chain(in)), chip)) << chip_name(chip);
        EXPECT_TRUE(playback_clips(transform_gain(in, loudest.steps + 1, whole_chain(in)), chip)) << chip_name(chip);
    }
}

TEST(FrameBytes, BytesAndSoundAreThoseOfTheChainEncoderAndOfPlayback) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(frames_to_bytes({}, bytes, ChipId::tms5220));
    EXPECT_EQ(bytes, std::vector<uint8_t>{0xff});
    ASSERT_TRUE(frames_to_bytes({make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5})}, bytes, ChipId::tms5220));
    // Bits are packed from the low end of each byte: 0xa9 holds energy 9, the repeat bit 0 and the
    // first three bits of pitch 40. The frame takes 50 bits, so the last byte has its final two
    // bits (0, 1), then the four ones of the stop code and two more ones as filling.
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d, 0xfe}));
    for (ChipId chip : CHIP_ORDER) {
        std::vector<LpcFrame> frames = random_frames(chip, 3, 400);
        ASSERT_TRUE(frames_to_bytes(frames, bytes, chip));
        std::string error;
        std::strcpy(chain_path, "test.lpc");
        ASSERT_TRUE(chain_set_frames(frames, error, chip)) << error;
        EXPECT_EQ(bytes, std::vector<uint8_t>(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length))
            << chip_name(chip);
        std::vector<uint8_t> played;
        // render_chain reads this global while frames_render is given its volume. Putting 2 back
        // before the second call shows that frames_render uses its argument and leaves the global
        // alone.
        volume_level = 3;
        render_chain(played, chip);
        volume_level = 2;
        EXPECT_EQ(frames_render(frames, 3, chip), played) << chip_name(chip);
        EXPECT_EQ(volume_level, 2);
    }
    // Too long for a chain: refused.
    std::vector<LpcFrame> many(11000, make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}));
    // 11,000 frames of 50 bits need 68,750 bytes, beyond the 16-bit range of 65,535.
    EXPECT_FALSE(frames_to_bytes(many, bytes, ChipId::tms5220));
}
