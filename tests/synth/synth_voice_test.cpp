// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesizer as a value: voices share nothing, and the generators of their noise.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "chain/chain_format.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"
#include "synth/synth_voice.h"
#include "tests/support/lpc_frames.h"

namespace {

// Voiced, repeated, unvoiced, voiced/unvoiced changes, silence and a loud frame that clips.
std::vector<LpcFrame> speech(int shift) {
    // `shift` moves two pitch codes, 40 and 20 for a shift of 0 but 37 and 23 for 3, so two voices
    // can be given different speech of equal length.
    std::vector<LpcFrame> frames = {
        make_frame(0, 0, 0),
        make_frame(9, 0, 40 - shift, {17, 16, 6, 6, 8, 5, 7, 3, 3, 3}),
        make_frame(11, 1, 44),
        make_frame(8, 0, 0, {25, 9, 8, 6}),
        make_frame(12, 0, 0, {3, 25, 2, 12}),
        make_frame(14, 0, 20 + shift, {2, 28, 4, 10, 8, 6, 7, 3, 3, 3}),
        make_frame(14, 1, 22),
        make_frame(0, 0, 0),
        make_frame(6, 0, 0, {20, 10, 8, 8}),
        make_frame(STOP_ENERGY, 0, 0),
    };
    return frames;
}

// `clipped` has one count per frame and `bytes` has FRAME_SAMPLES entries per frame, so clipped[i]
// belongs to the bytes from i * FRAME_SAMPLES on.
struct Heard {
    std::vector<uint8_t> bytes;
    std::vector<int> clipped;
};

void step(SynthVoice& v, const LpcFrame& f, int volume, Heard& h) {
    // The targets go in first, since frame() renders from them; its return value is the number of
    // samples that clipped in this frame alone.
    v.set_targets(f);
    uint8_t out[FRAME_SAMPLES];
    h.clipped.push_back(v.frame(out, volume));
    h.bytes.insert(h.bytes.end(), out, out + FRAME_SAMPLES);
}

}  // namespace

// Each voice is rendered alone, then both again in alternation. Any state they shared, in the
// filter or the noise generator, could make the mixed bytes differ from the solo ones.
TEST(SynthVoice, TwoVoicesInterleavedFrameByFrameSoundAsEachAlone) {
    struct Case {
        ChipId chip_a, chip_b;
        VoiceNoise noise_a, noise_b;
        int volume_a, volume_b;
    };
    // The first case gives both voices the same chip and seed: with one common generator, each
    // would get only part of the draws it gets alone.
    const Case cases[] = {
        {ChipId::tms5220, ChipId::tms5220, VoiceNoise::seeded(1), VoiceNoise::seeded(1), 4, 4},
        {ChipId::tms5220, ChipId::tms5100, VoiceNoise::seeded(7), VoiceNoise::seeded(8), 4, 2},
        {ChipId::tms5200, ChipId::cd2801, VoiceNoise::congruential(0x5220), VoiceNoise::seeded(3), 3, 1},
        {ChipId::tms5110a, ChipId::tms5220, VoiceNoise::congruential(1), VoiceNoise::congruential(2), 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(chip_name(c.chip_a)) + "/" + chip_name(c.chip_b));
        const std::vector<LpcFrame> a = speech(0), b = speech(3);
        auto voice = [](ChipId chip, const VoiceNoise& noise) {
            SynthVoice v(chip);
            v.noise = noise;
            return v;
        };
        Heard alone_a, alone_b, mixed_a, mixed_b;
        SynthVoice va = voice(c.chip_a, c.noise_a), vb = voice(c.chip_b, c.noise_b);
        for (const LpcFrame& f : a) step(va, f, c.volume_a, alone_a);
        for (const LpcFrame& f : b) step(vb, f, c.volume_b, alone_b);
        // Fresh voices put filter memory and generator back at their start; carrying on with the
        // used ones would compare a second pass with a first.
        va = voice(c.chip_a, c.noise_a);
        vb = voice(c.chip_b, c.noise_b);
        // One index serves both lists, since speech() returns the same number of frames for every
        // shift.
        for (size_t i = 0; i < a.size(); i++) {
            step(va, a[i], c.volume_a, mixed_a);
            step(vb, b[i], c.volume_b, mixed_b);
        }
        EXPECT_EQ(mixed_a.bytes, alone_a.bytes);
        EXPECT_EQ(mixed_b.bytes, alone_b.bytes);
        EXPECT_EQ(mixed_a.clipped, alone_a.clipped);
        EXPECT_EQ(mixed_b.clipped, alone_b.clipped);
        // The loud frame clips, a silence does not: the count is per frame.
        EXPECT_GT(alone_a.clipped[5] + alone_a.clipped[6], 0);
        EXPECT_EQ(alone_a.clipped[0], 0);
    }
}

TEST(SynthVoice, ClippedSamplesAreThoseAtTheClipLevel) {
    SynthVoice v(ChipId::tms5220);
    int32_t u[FRAME_SAMPLES];
    int total = 0;
    for (const LpcFrame& f : speech(0)) {
        v.set_targets(f);
        int clipped = v.frame(u);
        int at_level = 0;
        for (int32_t s : u) {
            EXPECT_LE(s, CLIP_LEVEL);
            EXPECT_GE(s, -CLIP_LEVEL);
            // A sample at either limit adds one, so the count from frame() must also include a
            // sample that lands exactly on CLIP_LEVEL.
            at_level += s == CLIP_LEVEL || s == -CLIP_LEVEL;
        }
        EXPECT_EQ(clipped, at_level);
        total += clipped;
    }
    // With no clipped sample at all, the comparisons above would hold merely as 0 == 0.
    EXPECT_GT(total, 0);
}

// The algorithm of std::rand belongs to the C library, so this holds only where that library uses
// the same additive generator.
TEST(VoiceNoise, TheAdditiveGeneratorDrawsWhatTheCLibraryDrawsAfterTheSameSeed) {
    for (unsigned seed : {0u, 1u, 5u, 17u, 2654435762u, 0xFFFFFFFFu}) {
        VoiceNoise n = VoiceNoise::seeded(seed);
        std::srand(seed);
        for (int i = 0; i < 2000; i++) ASSERT_EQ(n.next_additive(), std::rand()) << seed << " draw " << i;
    }
}

TEST(SynthVoice, PlaybacksVoiceAndAPreviewDrawTheSharedGenerator) {
    // An unvoiced chain through frames_render after a std::srand repeats, and a voice of
    // its own seeded the same way sounds the same.
    const std::vector<LpcFrame> frames = speech(0);
    std::srand(11);
    const std::vector<uint8_t> first = frames_render(frames, 3, ChipId::tms5220);
    // Reseeding restarts the std::rand sequence; without it the second render would go on from
    // where the first stopped, and its unvoiced frames would get other noise.
    std::srand(11);
    EXPECT_EQ(frames_render(frames, 3, ChipId::tms5220), first);
    SynthVoice own(ChipId::tms5220);
    own.noise = VoiceNoise::seeded(11);
    Heard h;
    for (const LpcFrame& f : frames) {
        step(own, f, 3, h);
        // The break comes after step(), so the stop frame's own samples are in `h`, as they are in
        // what frames_render returns.
        if (f.energy == STOP_ENERGY) break;
    }
    EXPECT_EQ(h.bytes, first);
    EXPECT_EQ(playback_voice.noise.kind, VoiceNoise::Kind::shared);
}
