// SPDX-License-Identifier: GPL-3.0-or-later
#include "hardware/talkie_voice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "hardware/talkie_tables.h"
#include "tests/support/lpc_frames.h"
#include "tests/support/real_chains.h"

namespace fs = std::filesystem;

namespace {

// Plays made and real chains through the speech player and compares its bytes, lattice values and
// state with known figures. Many tests go through render, which plays a whole chain from a fresh
// voice; lattice_start steps through the frames itself to get the a0 values behind those bytes.
// Others set a voice's fields directly or feed it frames built in code. A voice is started before
// its first frame, and what one frame leaves in it shapes the next.
std::vector<uint8_t> from_hex(const std::string& hex) {
    std::vector<uint8_t> out;
    // Two digits make one byte; a single digit left at the end is dropped, so "c32" gives only
    // 0xC3.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

ModelRender render(bool avr, const std::vector<uint8_t>& chain, int volume = 4) {
    return talkie_render(avr, chain.data(), static_cast<int64_t>(chain.size()), volume);
}

// As int the values print as plain numbers when a comparison fails. A render that is too short
// gives a shorter list, which fails the comparison instead of reading past the end.
std::vector<int> window(const ModelRender& r, size_t from, size_t count) {
    std::vector<int> out;
    for (size_t i = from; i < from + count && i < r.samples.size(); i++)
        out.push_back(r.samples[i]);
    return out;
}

// The lattice outputs a0 of the first `count` ticks of a chain, from reset.
std::vector<int> lattice_start(bool avr, const std::vector<uint8_t>& chain, int count) {
    TalkieVoice voice;
    talkie_voice_start(voice, avr);
    std::vector<int> out;
    int64_t bit = 0;
    while (static_cast<int>(out.size()) < count) {
        LpcFrame frame;
        bit = talkie_read_frame(chain.data(), static_cast<int64_t>(chain.size()), bit, frame);
        int16_t a0[TALKIE_FRAME_TICKS];
        talkie_voice_frame(voice, frame, a0, nullptr, nullptr);
        for (int n = 0; n < TALKIE_FRAME_TICKS && static_cast<int>(out.size()) < count; n++)
            out.push_back(a0[n]);
        // Checked after the copy, so the stop frame's own ticks are included.
        if (frame.energy == STOP_ENERGY) break;
    }
    return out;
}

// Copies the chain out of the shared chain_buffer, because the next read reuses that buffer and a
// test may hold several chains at once. False means the folder, the file or its content could not
// be had, and the caller skips.
bool read_real(const char* name, std::vector<uint8_t>& chain) {
    std::vector<fs::path> files;
    if (!real_chain_files(files)) return false;
    for (const fs::path& f : files)
        if (f.filename() == name) {
            int count = 0;
            if (!real_chain_read(f, count)) return false;
            chain.assign(chain_buffer.bytes, chain_buffer.bytes + count);
            return true;
        }
    return false;
}

// Bytes are read from the lowest bit up and each field from its top bit down: c3 gives 1 1 0 0 0 0
// 1 1, so the energy 1100 is 12 and the repeat bit 0; the pitch takes 011 and then 110 from 2b,
// which makes 30.
const std::vector<uint8_t> MADE_4 = from_hex("c32bcd727856156099f0ff");
// One voiced frame of 50 bits and the stop code: 54 of the 56 bits.
const std::vector<uint8_t> MADE_5 = from_hex("a7491b9e934ffe");

} // namespace

TEST(TalkieVoice, ReadsTheMadeChainsFrames) {
    LpcFrame f;
    int64_t bit = talkie_read_frame(MADE_4.data(), 11, 0, f);
    EXPECT_EQ(bit, 50);
    const std::vector<int> voiced = {12, 0, 30, 20, 22, 6, 9, 12, 3, 12, 6, 5, 2};
    std::vector<int> got = {f.energy, f.repeat, f.pitch};
    for (int i = 1; i <= 10; i++)
        got.push_back(f.k[i]);
    EXPECT_EQ(got, voiced);
    bit = talkie_read_frame(MADE_4.data(), 11, bit, f);
    // With pitch 0 the frame ends after k4: 4 + 1 + 6 + 5 + 5 + 4 + 4 = 29 bits, and 50 + 29 = 79.
    // The 0 in k5 means that nothing was sent, not that index 0 was chosen.
    EXPECT_EQ(bit, 79);
    got = {f.energy, f.repeat, f.pitch, f.k[1], f.k[2], f.k[3], f.k[4], f.k[5]};
    EXPECT_EQ(got, (std::vector<int>{10, 0, 0, 26, 12, 8, 7, 0}));
    bit = talkie_read_frame(MADE_4.data(), 11, bit, f);
    EXPECT_EQ(f.energy, STOP_ENERGY);
    EXPECT_EQ(bit, 83);
}

// Vector 4: a voiced frame, then an unvoiced one that filters with K5..K10 of the first.
TEST(TalkieVoice, MadeChainUnvoicedFrameKeepsTheUpperCoefficients) {
    ModelRender r = render(true, MADE_4);
    ASSERT_EQ(r.samples.size(), 600u);
    EXPECT_EQ(window(r, 0, 20),
              (std::vector<int>{128, 129, 133, 138, 140, 136, 126, 117, 118, 129,
                                138, 135, 130, 130, 132, 132, 129, 126, 122, 122}));
    EXPECT_EQ(window(r, 200, 20),
              (std::vector<int>{113, 125, 122, 123, 135, 126, 130, 138, 126, 122,
                                126, 137, 127, 137, 105, 144, 111, 135, 119, 125}));
    EXPECT_EQ(window(r, 400, 200), std::vector<int>(200, 128));
    EXPECT_EQ(r.frame_start, (std::vector<int32_t>{0, 200, 400}));
    EXPECT_EQ(r.full_scale, 512);
}

// Vector 5: a loud voiced frame whose output wraps, and whose 16-bit products wrap on AVR.
TEST(TalkieVoice, MadeLoudChainWrapsDifferentlyOnAvrAnd32BitBoards) {
    ModelRender avr = render(true, MADE_5);
    ModelRender b32 = render(false, MADE_5);
    ASSERT_EQ(avr.samples.size(), 400u);
    ASSERT_EQ(b32.samples.size(), 400u);
    EXPECT_EQ(window(avr, 0, 20),
              (std::vector<int>{128, 131, 147, 189, 16, 137, 137, 224, 248, 124,
                                189, 117, 10,  44,  5,  85,  252, 249, 178, 50}));
    // Each byte is 128 + a0 / 4, rounded down and taken modulo 256. 246 gives 128 + 61 = 189; 577
    // gives 128 + 144 = 272, which wraps to 16; -541 gives 128 - 136 = -8, which wraps to 248.
    EXPECT_EQ(lattice_start(true, MADE_5, 20),
              (std::vector<int>{1,    14,  76,  246, 577, 1062, 1061, 384,  -541, -1040,
                                -777, -44, 553, 689, 535, -170, -526, -540, 202,  714}));
    EXPECT_EQ(window(b32, 0, 20),
              (std::vector<int>{128, 131, 147, 189, 16, 135, 0,   59,  4,   95,
                                149, 253, 201, 242, 61, 111, 133, 158, 215, 47}));
    // The boards part at the sixth value, 1062 on AVR and 1054 here: 1054 / 4 = 263 gives 391,
    // which wraps to 135 where AVR has 137.
    EXPECT_EQ(lattice_start(false, MADE_5, 6)[5], 1054);
    ASSERT_EQ(avr.frames.size(), 2u);
    EXPECT_EQ(avr.frames[0].wrapped, 110);
    EXPECT_EQ(b32.frames[0].wrapped, 68);
    EXPECT_GT(avr.frames[0].overflowed, 0);
    EXPECT_EQ(b32.frames[0].overflowed, 0);
    EXPECT_GE(avr.frames[0].peak, 1062);
    for (const ModelRender* r : {&avr, &b32}) {
        EXPECT_EQ(r->frames[0].clipped, 0);
        EXPECT_EQ(r->frames[1].wrapped, 0);
        EXPECT_EQ(r->frames[1].peak, 0);
        EXPECT_EQ(window(*r, 200, 200), std::vector<int>(200, 128));
    }
}

// Skips unless three real words are all at hand, since the figures are tied to those files.
TEST(TalkieVoice, RealChainCheckVectors) {
    std::vector<uint8_t> a1, check, eighty;
    if (!read_real("spt_A1.lpc", a1) || !read_real("spt_CHECK.lpc", check) ||
        !read_real("spt_EIGHTY.lpc", eighty))
        GTEST_SKIP() << "no real chains here";

    LpcFrame f;
    talkie_read_frame(a1.data(), static_cast<int64_t>(a1.size()), 0, f);
    std::vector<int> got = {f.energy, f.repeat, f.pitch};
    for (int i = 1; i <= 10; i++)
        got.push_back(f.k[i]);
    EXPECT_EQ(got, (std::vector<int>{11, 0, 43, 12, 20, 8, 12, 4, 7, 12, 3, 2, 2}));

    ModelRender r = render(true, a1);
    EXPECT_EQ(r.samples.size(), 2000u);
    EXPECT_EQ(window(r, 0, 20),
              (std::vector<int>{128, 128, 132, 140, 150, 161, 168, 169, 164, 159,
                                155, 147, 140, 135, 127, 121, 119, 121, 124, 130}));
    EXPECT_EQ(lattice_start(true, a1, 20),
              (std::vector<int>{0,   3,  18, 49, 89, 132, 163, 166, 147, 127,
                                108, 77, 50, 31, -1, -28, -35, -27, -15, 10}));

    r = render(true, check);
    EXPECT_EQ(r.samples.size(), 3800u);
    EXPECT_EQ(window(r, 0, 20),
              (std::vector<int>{124, 127, 129, 126, 126, 127, 127, 127, 127, 126,
                                127, 135, 129, 124, 123, 137, 124, 119, 133, 129}));

    // The noise register keeps stepping through the leading silence.
    r = render(true, eighty);
    EXPECT_EQ(r.samples.size(), 3600u);
    EXPECT_EQ(window(r, 0, 200), std::vector<int>(200, 128));
    EXPECT_EQ(window(r, 200, 20),
              (std::vector<int>{129, 130, 131, 133, 131, 130, 130, 129, 130, 129,
                                128, 130, 129, 128, 128, 127, 128, 127, 129, 131}));
}

// With every K at 0 the lattice passes the excitation through: a0 = e.
TEST(TalkieVoice, NoiseRegisterGivesElevenMinusThenPlus) {
    TalkieVoice voice;
    talkie_voice_start(voice, true);
    EXPECT_EQ(voice.noise, 1u);
    // Starting leaves the period at 0, so setting the energy alone gives an unvoiced voice.
    voice.energy = 10;
    std::vector<int> signs;
    for (int n = 0; n < 12; n++)
        signs.push_back(talkie_voice_tick(voice, nullptr));
    // The first step turns the register from 1 into 0xB800, whose lowest set bit is bit 11, so the
    // low bit stays 0 for 11 ticks and is 1 on the 12th. The sign is taken after the step: taken
    // before it, the starting 1 would make the first value +10.
    EXPECT_EQ(signs, (std::vector<int>{-10, -10, -10, -10, -10, -10, -10, -10, -10, -10, -10, 10}));
}

// The period counter runs 1..P, then 0: a period lasts P + 1 ticks, chirp index 0 on the wrap.
TEST(TalkieVoice, PeriodCounterStartsAtOneAndLastsPPlusOneTicks) {
    TalkieVoice voice;
    talkie_voice_start(voice, false);
    voice.energy = 256; // e = chirp[c] exactly
    voice.period = 16;
    std::vector<int> e;
    for (int n = 0; n < 40; n++)
        e.push_back(talkie_voice_tick(voice, nullptr));
    for (int n = 0; n < 40; n++) {
        // Tick 0 reads chirp[1], tick 15 reads chirp[16] and tick 16 wraps to chirp[0].
        int c = (n + 1) % 17;
        EXPECT_EQ(e[n], c < TALKIE_CHIRP_SIZE ? TALKIE_CHIRP[c] : 0) << n;
    }
    // P lowered below c: the next tick restarts the counter at 0.
    voice.counter = 30;
    voice.period = 20;
    // The counter would go to 31, already past 20. A test for equality with P would miss this and
    // let it run on.
    talkie_voice_tick(voice, nullptr);
    EXPECT_EQ(voice.counter, 0);
    EXPECT_EQ(voice.noise, 1u); // voiced ticks leave the noise register alone
}

TEST(TalkieVoice, FramesChangeWhatTheyShould) {
    TalkieVoice v;
    talkie_voice_start(v, true);
    talkie_voice_set_frame(v, make_frame(12, 0, 30, {20, 22, 6, 9, 12, 3, 12, 6, 5, 2}));
    // Later frames are measured against this copy, and each step builds on the state left by the
    // one before.
    const TalkieVoice voiced = v;
    EXPECT_EQ(v.energy, TALKIE_ENERGY[12]);
    EXPECT_EQ(v.period, TALKIE_PITCH[30]);
    EXPECT_EQ(v.k[1], TALKIE_K[1][20]);
    EXPECT_EQ(v.k[10], TALKIE_K[10][2]);

    talkie_voice_set_frame(v, make_frame(0, 0, 0)); // silence: only E
    EXPECT_EQ(v.energy, 0);
    EXPECT_EQ(v.period, voiced.period);
    for (int i = 1; i <= 10; i++)
        EXPECT_EQ(v.k[i], voiced.k[i]) << i;

    // The repeat bit makes the voice ignore the k indexes given here, while energy and pitch still
    // take effect.
    talkie_voice_set_frame(v, make_frame(9, 1, 0, {1, 1, 1, 1})); // repeat, now unvoiced
    EXPECT_EQ(v.energy, TALKIE_ENERGY[9]);
    EXPECT_EQ(v.period, 0);
    for (int i = 1; i <= 10; i++)
        EXPECT_EQ(v.k[i], voiced.k[i]) << i;

    talkie_voice_set_frame(v, make_frame(10, 0, 0, {26, 12, 8, 7, 0, 0, 0, 0, 0, 0})); // unvoiced
    EXPECT_EQ(v.k[4], TALKIE_K[4][7]);
    for (int i = 5; i <= 10; i++)
        EXPECT_EQ(v.k[i], voiced.k[i]) << i;

    // Brings back the period of pitch index 30, so that the stop frame has a nonzero one to keep.
    talkie_voice_set_frame(v, make_frame(5, 1, 30));
    talkie_voice_set_frame(v, make_frame(STOP_ENERGY, 0, 0)); // stop: E and K cleared, P kept
    EXPECT_EQ(v.energy, 0);
    EXPECT_EQ(v.period, voiced.period);
    for (int i = 1; i <= 10; i++)
        EXPECT_EQ(v.k[i], 0) << i;
}

// The register steps on every P = 0 tick, silence and stop included; the stop frame keeps P,
// so after a voiced word the counter runs on through it instead.
TEST(TalkieVoice, NoiseStepsThroughSilenceAndStopOnlyWhenUnvoiced) {
    // A second model of the register to compare with: shift right, and XOR with 0xB800 when a 1
    // falls out, so 1 goes to 0xB800 and then to 0x5C00.
    auto lfsr = [](uint32_t r, int steps) {
        for (int i = 0; i < steps; i++)
            r = (r & 1) ? (r >> 1) ^ 0xB800 : r >> 1;
        return r;
    };
    TalkieVoice v;
    talkie_voice_start(v, true);
    talkie_voice_frame(v, make_frame(6, 0, 0, {3, 4, 5, 6}), nullptr, nullptr, nullptr);
    talkie_voice_frame(v, make_frame(0, 0, 0), nullptr, nullptr, nullptr);
    talkie_voice_frame(v, make_frame(STOP_ENERGY, 0, 0), nullptr, nullptr, nullptr);
    EXPECT_EQ(v.noise, lfsr(1, 600));

    talkie_voice_start(v, true);
    talkie_voice_frame(v, make_frame(6, 0, 10, {3, 4, 5, 6, 7, 8, 9, 3, 4, 5}), nullptr, nullptr,
                       nullptr);
    talkie_voice_frame(v, make_frame(STOP_ENERGY, 0, 0), nullptr, nullptr, nullptr);
    EXPECT_EQ(v.noise, 1u);
    // Two frames are 400 ticks, and the count starts again every P + 1 ticks.
    EXPECT_EQ(v.counter, 400 % (TALKIE_PITCH[10] + 1));
    // Ten stop ticks shift zeros through the whole lattice.
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(v.b[i], 0) << i;
}

// Past the data every bit is 1: a stop code comes at the latest with the first energy field
// wholly past the end.
TEST(TalkieVoice, ChainWithoutStopCodeReadsOnesPastItsEnd) {
    EXPECT_EQ(render(true, {}).samples, std::vector<uint8_t>(200, 128));
    ModelRender silent = render(true, {0x00}); // two silence frames, then 1111
    EXPECT_EQ(silent.frame_start, (std::vector<int32_t>{0, 200, 400}));
    EXPECT_EQ(silent.samples, std::vector<uint8_t>(600, 128));

    // The loud frame cut after 40 of its 50 bits: the missing k8..k10 fields read 7, 7, 7.
    std::vector<uint8_t> cut(MADE_5.begin(), MADE_5.begin() + 5);
    LpcFrame f;
    // The position counts the bits made up past the end too: 40 are real and 10 are not.
    EXPECT_EQ(talkie_read_frame(cut.data(), 5, 0, f), 50);
    EXPECT_EQ(std::vector<int>({f.k[7], f.k[8], f.k[9], f.k[10]}), (std::vector<int>{3, 7, 7, 7}));
    std::vector<uint8_t> padded = cut;
    // 24 ones cover the 10 missing bits and the 4 of the stop code, so the padded chain spells out
    // what the player assumes for the cut one.
    padded.insert(padded.end(), 3, 0xFF);
    ModelRender a = render(true, cut);
    EXPECT_EQ(a.samples.size(), 400u);
    EXPECT_EQ(a.samples, render(true, padded).samples);
    // The uncut frame has k9 and k10 at 1 and 1 where the cut one reads 7 and 7.
    EXPECT_NE(a.samples, render(true, MADE_5).samples);
}

TEST(TalkieVoice, VolumeScalesAroundTheMidpointTruncatingTowardZero) {
    ModelRender full = render(true, MADE_5);
    ModelRender half = render(true, MADE_5, 2);
    // The finished byte is scaled, after any wrap: 189 gives 128 + 61 * 2 / 4 = 158, and the
    // wrapped 16 gives 128 - 112 * 2 / 4 = 72. Scaling the unwrapped 144 would give 200 instead.
    EXPECT_EQ(window(half, 0, 6), (std::vector<int>{128, 129, 137, 158, 72, 132}));
    EXPECT_EQ(render(true, MADE_5, 0).samples, std::vector<uint8_t>(400, 128));
    EXPECT_EQ(half.frames[0].wrapped,
              full.frames[0].wrapped); // marks are the player's, not the file's
    // Byte 127 at volume 2: (127 - 128) * 2 / 4 = 0, so 128, not 127.
    int seen = 0;
    for (const std::vector<uint8_t>& chain : {MADE_4, MADE_5}) {
        ModelRender f = render(true, chain), h = render(true, chain, 2);
        for (size_t i = 0; i < f.samples.size(); i++)
            if (f.samples[i] == 127) {
                seen++;
                EXPECT_EQ(h.samples[i], 128) << i;
            }
    }
    // Without a byte 127 in either chain the loop would have checked nothing.
    EXPECT_GT(seen, 0);
}

TEST(TalkieVoice, IsDeterministicAndACopiedVoiceContinuesIdentically) {
    EXPECT_EQ(render(true, MADE_4).samples, render(true, MADE_4).samples);
    const std::vector<LpcFrame> frames = {make_frame(12, 0, 30, {20, 22, 6, 9, 12, 3, 12, 6, 5, 2}),
                                          make_frame(10, 0, 0, {26, 12, 8, 7}),
                                          make_frame(0, 0, 0),
                                          make_frame(14, 0, 44, {18, 27, 0, 15, 3, 9, 3, 7, 1, 1}),
                                          make_frame(13, 1, 0),
                                          make_frame(STOP_ENERGY, 0, 0)};
    for (bool avr : {true, false}) {
        TalkieVoice a;
        talkie_voice_start(a, avr);
        uint8_t out_a[TALKIE_FRAME_TICKS], out_b[TALKIE_FRAME_TICKS];
        talkie_voice_frame(a, frames[0], nullptr, out_a, nullptr);
        talkie_voice_frame(a, frames[1], nullptr, out_a, nullptr);
        // Copied after two frames, when the lattice, noise register and counter are no longer at
        // their start values. The voice must hold its whole state by value: if the two shared any
        // of it, each would advance the other and the outputs could part.
        TalkieVoice b = a;
        for (size_t i = 2; i < frames.size(); i++) {
            FrameMarks ma, mb;
            talkie_voice_frame(a, frames[i], nullptr, out_a, &ma);
            talkie_voice_frame(b, frames[i], nullptr, out_b, &mb);
            EXPECT_EQ(std::vector<uint8_t>(out_a, out_a + 200),
                      std::vector<uint8_t>(out_b, out_b + 200))
                << i;
            EXPECT_EQ(ma.wrapped, mb.wrapped);
            EXPECT_EQ(ma.overflowed, mb.overflowed);
            EXPECT_EQ(ma.peak, mb.peak);
        }
    }
}

// Words queued one after the other: each ends with E, K and the lattice at 0, while the
// noise register and the period counter carry over into the next word.
TEST(TalkieVoice, ANextWordStartsFromTheCarriedExcitation) {
    TalkieVoice voice;
    talkie_voice_start(voice, true);
    ModelRender first = talkie_play(voice, MADE_4.data(), static_cast<int64_t>(MADE_4.size()), 4);
    EXPECT_EQ(voice.energy, 0);
    for (int i = 1; i <= 10; i++)
        EXPECT_EQ(voice.k[i], 0) << i;
    for (int i = 0; i < 10; i++)
        EXPECT_EQ(voice.b[i], 0) << i;
    EXPECT_NE(voice.noise, 1u);
    // Only the voiced frame's 200 ticks moved the counter. The unvoiced frame set P to 0 and the
    // stop frame kept it, so the other 400 ticks stepped the noise register.
    EXPECT_EQ(voice.counter, 200 % (TALKIE_PITCH[30] + 1));
    ModelRender second = talkie_play(voice, MADE_4.data(), static_cast<int64_t>(MADE_4.size()), 4);
    EXPECT_EQ(first.samples, render(true, MADE_4).samples);
    ASSERT_EQ(second.samples.size(), first.samples.size());
    EXPECT_NE(second.samples, first.samples);
}
