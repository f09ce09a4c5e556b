// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "hardware/playback_model.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"
#include "synth/speech_fifo.h"
#include "tests/support/lpc_frames.h"
#include "tests/transform/transform_test_util.h"
#include "transform/clip_check.h"

namespace {

// Clipping heard as playback plays the chain's bytes (model_render's brantholm model gives
// its samples), at volume 4, once per seed of the noise.
bool playback_clips(const std::vector<LpcFrame>& frames) {
    std::string error;
    EXPECT_TRUE(chain_set_frames(frames, error, ChipId::tms5220)) << error;
    bool clips = false;
    // Noise differs from seed to seed and may clip with only some of them, so one clipping seed is
    // enough for a yes.
    for (unsigned seed = 1; seed <= CLIP_SEEDS; seed++) {
        const std::vector<uint8_t> samples =
            model_render({PlaybackModel::brantholm, ChipId::tms5220, 4, seed}, chain_buffer.bytes, chain_buffer.chain_length)
                .samples;
        // 8 and 248 lie 120 either side of the midpoint 128, where clipped samples end up at
        // volume 4.
        clips |= std::any_of(samples.begin(), samples.end(), [](uint8_t s) { return s == 8 || s == 248; });
    }
    return clips;
}

// The gain that brings the quietest speaking frame to energy 14: a lowest energy of 5 gives 9.
// Silent frames are skipped, and with no speaking frame the answer is 0.
int highest_useful_gain(const std::vector<LpcFrame>& frames) {
    int lowest = 14;
    for (const LpcFrame& f : frames)
        if (f.energy >= 1) lowest = std::min(lowest, f.energy);
    return 14 - lowest;
}

}  // namespace

TEST(ClipCheck, AgreesWithPlaybackOfTheChain) {
    int clipping = 0, clean = 0;
    for (const std::string& name : DEMO_CHAINS) {
        std::vector<LpcFrame> in = demo_frames(name);
        // A gain of 13 would lift even energy 1 to 14, while -2 makes the chain quieter, so that
        // both outcomes turn up across the demo chains.
        for (int steps : {-2, 0, 2, 13}) {
            std::vector<LpcFrame> f = transform_gain(in, steps, whole_chain(in));
            bool clips = frames_clip(f, whole_chain(f), ChipId::tms5220);
            EXPECT_EQ(clips, playback_clips(f)) << name << " gain " << steps;
            (clips ? clipping : clean)++;
        }
    }
    // Both answers must have occurred, or a check that always gave the same one could pass.
    EXPECT_GT(clipping, 0);
    EXPECT_GT(clean, 0);
}

TEST(ClipCheck, LoudestDoesNotClipAndOneStepMoreDoes) {
    for (const std::string& name : DEMO_CHAINS) {
        std::vector<LpcFrame> in = demo_frames(name);
        LoudestGain loudest = loudest_gain(in, whole_chain(in), ChipId::tms5220);
        ASSERT_TRUE(loudest.found) << name;
        EXPECT_FALSE(playback_clips(transform_gain(in, loudest.steps, whole_chain(in)))) << name;
        // Makes sure one more step still raises some frame; otherwise the next line would play the
        // same chain again.
        ASSERT_LT(loudest.steps, highest_useful_gain(in)) << name;
        EXPECT_TRUE(playback_clips(transform_gain(in, loudest.steps + 1, whole_chain(in)))) << name;
    }
}

TEST(ClipCheck, OnlyTheRangeAndTheFrameAfterItCount) {
    // A loud voiced burst, a second of silence, then a quiet voiced part.
    LpcFrame loud = make_frame(14, 0, 40, {20, 20, 10, 8, 9, 10, 11, 3, 4, 5});
    LpcFrame quiet = loud;
    quiet.energy = 2;
    // Resizing fills only the new places: 0 to 9 are loud, 10 to 49 silent and 50 to 69 quiet.
    // Ranges include both ends, so {50, 69} is exactly the quiet part.
    std::vector<LpcFrame> frames(10, loud);
    frames.resize(50, make_frame(0, 0, 0));
    frames.resize(70, quiet);
    ASSERT_TRUE(frames_clip(frames, whole_chain(frames), ChipId::tms5220));
    EXPECT_TRUE(frames_clip(frames, {0, 3}, ChipId::tms5220));
    // The burst still clips in the same chain, but it lies outside the range, and the silence
    // separates it from the quiet part.
    EXPECT_FALSE(frames_clip(frames, {50, 69}, ChipId::tms5220));
    LoudestGain loudest = loudest_gain(frames, {50, 69}, ChipId::tms5220);
    ASSERT_TRUE(loudest.found);
    EXPECT_GT(loudest.steps, 0);
    // The burst keeps its energy; only the quiet part is raised.
    std::vector<LpcFrame> raised = transform_gain(frames, loudest.steps, {50, 69});
    EXPECT_EQ(raised[0].energy, 14);
    EXPECT_FALSE(frames_clip(raised, {50, 69}, ChipId::tms5220));
    EXPECT_TRUE(frames_clip(transform_gain(frames, loudest.steps + 1, {50, 69}), {50, 69}, ChipId::tms5220));
    // No speaking frame: nothing to raise.
    LoudestGain none = loudest_gain(frames, {20, 40}, ChipId::tms5220);
    // Nothing to raise is a success with zero steps, not a failed search.
    EXPECT_TRUE(none.found);
    EXPECT_EQ(none.steps, 0);
}

TEST(ClipCheck, LeavesTheSynthesizerAsItWas) {
    std::vector<LpcFrame> in = demo_frames("ready");
    // Unusual values, so that a reset or a stray write by frames_clip would show. Volume and play
    // status also differ from the 2 and 0 restored at the end.
    synth_params.prev_energy = 57;
    synth_params.new_pitch = 40;
    lattice_state.x[3] = 1234;
    lattice_state.pitch_counter = 17;
    volume_level = 1;
    play_status = 1;
    SynthParams params = synth_params;
    LatticeState lattice = lattice_state;
    frames_clip(in, whole_chain(in), ChipId::tms5220);
    // Comparing whole structures covers fields added later as well.
    EXPECT_EQ(0, std::memcmp(&params, &synth_params, sizeof params));
    EXPECT_EQ(0, std::memcmp(&lattice, &lattice_state, sizeof lattice));
    EXPECT_EQ(volume_level, 1);
    EXPECT_EQ(play_status, 1);
    // These globals outlive the test, so later ones in the process get the usual values back.
    volume_level = 2;
    play_status = 0;
}

// Raised, the range hands the frames after the next one a lattice that rings louder: the
// loudest gain keeps them from clipping too.
TEST(ClipCheck, LoudestKeepsTheFramesAfterTheNextOneFromClipping) {
    const std::vector<LpcFrame> frames = {
        make_frame(10, 0, 16, {20, 6, 10, 11, 12, 2, 4, 1, 3, 1}), make_frame(1, 0, 8, {10, 9, 3, 1, 10, 15, 12, 7, 3, 4}),
        make_frame(14, 0, 33, {6, 10, 7, 14, 9, 8, 7, 6, 2, 7}), make_frame(8, 0, 49, {30, 21, 15, 11, 3, 8, 9, 0, 5, 1})};
    // Indices count from zero: 0 and 1 are raised, 2 is the frame after the range and 3 is the one
    // that clips, called frame 4 below.
    const FrameRange range{0, 1};
    // Unraised, the last frame does not clip, so any clipping there later comes from the raised
    // range; its own energy stays 8.
    ASSERT_FALSE(frames_clip(frames, {3, 3}, ChipId::tms5220));
    // Judged on the range and the frame after it alone, +9 would do; frame 4 then clips.
    ASSERT_FALSE(frames_clip(transform_gain(frames, 9, range), range, ChipId::tms5220));
    ASSERT_TRUE(frames_clip(transform_gain(frames, 9, range), {3, 3}, ChipId::tms5220));
    const LoudestGain loudest = loudest_gain(frames, range, ChipId::tms5220);
    ASSERT_TRUE(loudest.found);
    // Two steps take the range's energies from 10 and 1 to 12 and 3. The two checks below judge
    // the whole chain, where a third step already clips.
    EXPECT_EQ(loudest.steps, 2);
    EXPECT_FALSE(frames_clip(transform_gain(frames, loudest.steps, range), whole_chain(frames), ChipId::tms5220));
    EXPECT_TRUE(frames_clip(transform_gain(frames, loudest.steps + 1, range), whole_chain(frames), ChipId::tms5220));
}
