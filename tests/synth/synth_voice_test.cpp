// SPDX-License-Identifier: GPL-3.0-or-later
// The synthesizer as a value: voices share nothing, and the generators of their noise.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chain/bit_io.h"
#include "chain/chain_format.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"
#include "synth/synth_voice.h"
#include "tests/support/lpc_frames.h"

namespace {

// Voiced, repeated, unvoiced, voiced/unvoiced changes, silence and a loud frame that clips.
std::vector<LpcFrame> speech(int shift) {
    // `shift` moves the pitch of two voiced frames apart: speech(0) has 40 and 20, speech(3) has
    // 37 and 23. The length and order stay the same, because the tests index the loud frames at 5
    // and 6 and walk two such lists with one index.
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

// What one voice produced: FRAME_SAMPLES bytes and one clip count per frame, so clipped[i] belongs
// to the i-th frame stepped.
struct Heard {
    std::vector<uint8_t> bytes;
    std::vector<int> clipped;
};

// Targets go in before the frame is rendered, since the voice moves towards them while it makes
// the samples. Both results are appended, so a Heard must start empty for each run.
void step(SynthVoice& v, const LpcFrame& f, int volume, Heard& h) {
    v.set_targets(f);
    uint8_t out[FRAME_SAMPLES];
    h.clipped.push_back(v.frame(out, volume));
    h.bytes.insert(h.bytes.end(), out, out + FRAME_SAMPLES);
}

}  // namespace

// Renders each voice alone, then both again in alternation, and compares bytes and clip counts.
// Any state shared between voices would be advanced by the other one in the second run and change
// the result.
TEST(SynthVoice, TwoVoicesInterleavedFrameByFrameSoundAsEachAlone) {
    struct Case {
        ChipId chip_a, chip_b;
        VoiceNoise noise_a, noise_b;
        int volume_a, volume_b;
    };
    // The first row gives both voices the same chip, seed and volume, so only the pitch shift
    // tells them apart; the others mix chips, volumes and both kinds of noise. The last row plays
    // voice a at volume 0 and still expects clipping, so the count must not depend on the output
    // volume.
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
        // Fresh voices, because the runs above left the old ones with advanced noise and filter
        // state.
        va = voice(c.chip_a, c.noise_a);
        vb = voice(c.chip_b, c.noise_b);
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
        // The count returned must match the samples sitting at either limit, so one that lands
        // exactly on CLIP_LEVEL counts as clipped.
        int clipped = v.frame(u);
        int at_level = 0;
        for (int32_t s : u) {
            EXPECT_LE(s, CLIP_LEVEL);
            EXPECT_GE(s, -CLIP_LEVEL);
            at_level += s == CLIP_LEVEL || s == -CLIP_LEVEL;
        }
        EXPECT_EQ(clipped, at_level);
        total += clipped;
    }
    // Without this the test could pass with zero clipped samples in each frame.
    EXPECT_GT(total, 0);
}

TEST(VoiceNoise, TheAdditiveGeneratorDrawsTheCLibrarysSequenceAfterTheSameSeed) {
    // rand() of the GNU C library after srand(seed): draws 1..6 and 2000.
    struct Case {
        unsigned seed;
        int32_t first[6];
        int32_t draw_2000;
    };
    // Seeds 0 and 1 share their draws because srand(0) in the GNU library acts as srand(1). The
    // last seed has its top bit set and would be negative as a signed int.
    const Case cases[] = {
        {0u, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335}, 1455252833},
        {1u, {1804289383, 846930886, 1681692777, 1714636915, 1957747793, 424238335}, 1455252833},
        {2u, {1505335290, 1738766719, 190686788, 260874575, 747983061, 906156498}, 117885264},
        {7u, {1045618677, 1863967299, 1272579899, 461085871, 21961325, 1105564443}, 660780655},
        {12345u, {383100999, 858300821, 357768173, 455528251, 133005921, 116285904}, 269962296},
        {4294967295u, {254925627, 1205188300, 366127624, 1401405153, 76053476, 1604170158}, 662731464},
    };
    for (const Case& c : cases) {
        VoiceNoise n = VoiceNoise::seeded(c.seed);
        for (int i = 0; i < 6; i++) EXPECT_EQ(n.next_additive(), c.first[i]) << c.seed << " draw " << i + 1;
        // Discards draws 7 to 1999 (1,993 of them), so the next call is draw 2000.
        for (int i = 6; i < 1999; i++) n.next_additive();
        EXPECT_EQ(n.next_additive(), c.draw_2000) << c.seed;
    }
}

TEST(SynthVoice, EveryPassAndEveryPreviewStartTheNoiseAtPlaybacksSeed) {
    // An unvoiced chain sounds the same at every preview and every playback pass, as a voice
    // of its own seeded at PLAYBACK_NOISE_SEED sounds it, and not as one at another seed.
    const std::vector<LpcFrame> frames = speech(0);
    const std::vector<uint8_t> first = frames_render(frames, 3, ChipId::tms5220);
    EXPECT_EQ(frames_render(frames, 3, ChipId::tms5220), first);
    // Renders the frames on a new voice at volume 3, the volume given to frames_render above, so
    // that only the seed can make a difference.
    auto own = [&](unsigned seed) {
        SynthVoice v(ChipId::tms5220);
        v.noise = VoiceNoise::seeded(seed);
        Heard h;
        for (const LpcFrame& f : frames) {
            step(v, f, 3, h);
            // The check comes after step, so the stop frame is rendered too, just as playback
            // queues one buffer more than the chain has frames.
            if (f.energy == STOP_ENERGY) break;
        }
        return h.bytes;
    };
    EXPECT_EQ(own(PLAYBACK_NOISE_SEED), first);
    // The unvoiced frames make the seed audible; with voiced frames alone this could fail to tell
    // the seeds apart.
    EXPECT_NE(own(PLAYBACK_NOISE_SEED + 1), first);

    // Writes the chain's bits straight into the buffer, without going through the frame table,
    // then sets the length to the bytes stored.
    BitWriter w(chain_buffer.bytes, CHAIN_CAPACITY);
    for (const LpcFrame& f : frames) w.write_frame(f, ChipId::tms5220);
    w.write(CHAIN_ENDING, CHAIN_ENDING_BITS);
    chain_buffer.chain_length = static_cast<int32_t>(w.stored());
    std::strcpy(chain_path, "noise.lpc");
    // render_chain takes its volume from this global, so it must equal the 3 passed to
    // frames_render for the bytes to match.
    volume_level = 3;
    std::vector<uint8_t> pass, again;
    render_chain(pass, ChipId::tms5220);
    render_chain(again, ChipId::tms5220);
    EXPECT_EQ(pass, first);
    EXPECT_EQ(again, first);
    // Closes the chain so that later tests in this process do not find it open.
    chain_path[0] = '\0';
}
