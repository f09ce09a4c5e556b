// SPDX-License-Identifier: GPL-3.0-or-later
// The chip model's rules frame by frame: inhibit, zeroing, start presets, the pitch counter,
// end of speech, and the voice as a copyable value.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "chain/bit_io.h"
#include "hardware/chip_voice.h"
#include "tests/hardware/chip_test_util.h"

namespace {

const LpcFrame VOICED = make_frame(10, 0, 20, {20, 10, 5, 9, 3, 12, 8, 2, 6, 1});
const LpcFrame VOICED_LOUD = make_frame(13, 0, 24, {18, 12, 6, 8, 4, 10, 7, 3, 5, 2});
const LpcFrame UNVOICED = make_frame(10, 0, 0, {24, 14, 3, 11});
const LpcFrame UNVOICED_SOFT = make_frame(6, 0, 0, {22, 12, 5, 9});
const LpcFrame SILENCE = make_frame(0, 0, 0);
const LpcFrame STOP = make_frame(15, 0, 0);

// A voice that has played the lead-in and `frames`, standing at the next parse.
ChipVoice voice_after(ChipId chip, const std::vector<LpcFrame>& frames) {
    ChipVoice v;
    chip_voice_start(v, chip);
    chip_voice_lead_in(v, {});
    for (const LpcFrame& f : frames) chip_voice_frame(v, f, {});
    return v;
}

// Inhibit per rule, with the 52xx-only unvoiced -> silence rule; an inhibited frame holds
// every parameter through IP 1..7 (except K5..K10 of an unvoiced frame, zeroed at once).
TEST(ChipBehaviour, InterpolationInhibitRules) {
    struct Case {
        const char* name;
        ChipId chip;
        std::vector<LpcFrame> before;
        LpcFrame frame;
        bool inhibited;
    };
    const Case cases[] = {
        {"voiced -> unvoiced", ChipId::tms5220, {VOICED}, UNVOICED, true},
        {"unvoiced -> voiced", ChipId::tms5220, {UNVOICED}, VOICED, true},
        {"silence -> voiced", ChipId::tms5220, {VOICED, SILENCE}, VOICED_LOUD, true},
        {"silence -> stop", ChipId::tms5110a, {VOICED, SILENCE}, STOP, true},
        {"unvoiced -> silence, 52xx", ChipId::tms5200, {UNVOICED}, SILENCE, true},
        {"unvoiced -> silence, 51xx", ChipId::tms5110a, {UNVOICED}, SILENCE, false},
        {"first frame after start", ChipId::cd2802, {}, VOICED, true},
        {"voiced -> voiced", ChipId::tms5220, {VOICED}, VOICED_LOUD, false},
        {"voiced -> stop", ChipId::tms5220, {VOICED}, STOP, false},
        {"voiced -> silence", ChipId::tms5100, {VOICED}, SILENCE, false},
        {"unvoiced -> unvoiced", ChipId::tms5220, {UNVOICED}, UNVOICED_SOFT, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChipVoice v = voice_after(c.chip, c.before);
        ChipVoice at_parse = v;
        chip_voice_parse(v, c.frame);
        EXPECT_EQ(v.inhibit, c.inhibited);
        chip_voice_play(v, {}, CHIP_STOP_SAMPLES);  // t = 0..175: through IP 7
        ASSERT_EQ(v.t, CHIP_STOP_SAMPLES);
        EXPECT_EQ(v.energy == at_parse.energy, c.inhibited);
        bool zero_upper = c.frame.energy != 0 && c.frame.energy != 15 && c.frame.pitch == 0;
        for (int i = 0; i < 10; i++) {
            if (zero_upper && i >= 4) {
                EXPECT_EQ(v.k[i], 0) << "K" << i + 1;
            } else if (c.inhibited) {
                EXPECT_EQ(v.k[i], at_parse.k[i]) << "K" << i + 1;
            }
        }
        if (c.frame.energy == STOP_ENERGY) {
            EXPECT_FALSE(v.speaking);  // speech ends with the stop frame's IP 7
            continue;
        }
        chip_voice_play(v, {}, CHIP_FRAME_SAMPLES);  // IP 0: every parameter on its target
        EXPECT_EQ(v.energy, v.tables->energy[c.frame.energy]);
    }
}

// K5..K10 of an unvoiced frame are 0; a silence frame clears that, and they head back to the
// last voiced frame's values (a 51xx, where unvoiced -> silence is not inhibited).
TEST(ChipBehaviour, UpperCoefficientsZeroedOnlyWhileUnvoiced) {
    ChipVoice v = voice_after(ChipId::tms5110a, {VOICED, UNVOICED});
    for (int i = 4; i < 10; i++) EXPECT_EQ(v.k[i], 0);
    chip_voice_frame(v, SILENCE, {});
    for (int i = 4; i < 10; i++) EXPECT_EQ(v.k[i], v.tables->k[i][VOICED.k[i + 1]]) << "K" << i + 1;
}

// Speak External presets the index registers, a 51xx's Speak does not; every parameter is
// 0 until the first parse. A first repeat frame shows the presets.
TEST(ChipBehaviour, StartPresetsAndZeroUntilFirstParse) {
    const LpcFrame repeat = make_frame(10, 1, 20);
    for (ChipId chip : {ChipId::tms5220, ChipId::tms5110a}) {
        ChipVoice v;
        chip_voice_start(v, chip);
        std::vector<int16_t> y(CHIP_LEAD_IN_SAMPLES, 1);
        EXPECT_EQ(chip_voice_lead_in(v, {y.data(), nullptr, nullptr}), CHIP_LEAD_IN_SAMPLES);
        EXPECT_EQ(y, std::vector<int16_t>(CHIP_LEAD_IN_SAMPLES, 0));
        EXPECT_EQ(v.t, 0);
        for (int i = 0; i < 10; i++) EXPECT_EQ(v.k[i], 0);
        EXPECT_TRUE(v.old_energy_zero && v.old_pitch_zero);
        chip_voice_frame(v, repeat, {});
        const bool fifo = chip == ChipId::tms5220;
        const int preset[10] = {0, 0, 0, 0, 15, 15, 15, 7, 7, 7};
        for (int i = 0; i < 10; i++)
            EXPECT_EQ(v.k[i], v.tables->k[i][fifo ? preset[i] : 0]) << chip_name(chip) << " K" << i + 1;
    }
}

// The chirp address: 0 at t = 176 and 177 after an inhibited frame, then a period of
// exactly the raw pitch value once the pitch is steady.
TEST(ChipBehaviour, PitchCounterRestartsAfterInhibitAndCountsThePeriod) {
    ChipVoice v = voice_after(ChipId::tms5200, {VOICED, SILENCE});  // the pitch stays VOICED's
    chip_voice_parse(v, VOICED);  // silence -> voiced: inhibited
    chip_voice_play(v, {}, CHIP_STOP_SAMPLES - 1);
    EXPECT_NE(v.pitch_count, 0);  // the counter ran on through the frame
    chip_voice_play(v, {}, 1);    // t = 175: the latch at the end of IP 7 restarts it
    EXPECT_EQ(v.pitch_count, 0);
    EXPECT_TRUE(v.pitch_zero);
    chip_voice_play(v, {}, 1);  // t = 176
    EXPECT_EQ(v.pitch_count, 0);
    chip_voice_play(v, {}, 1);  // t = 177: the latch clears
    EXPECT_FALSE(v.pitch_zero);
    EXPECT_EQ(v.pitch_count, 1);
    chip_voice_play(v, {}, CHIP_FRAME_SAMPLES);

    chip_voice_parse(v, VOICED);  // same targets: a steady pitch
    std::vector<int> restarts;
    for (int t = 0; t < CHIP_FRAME_SAMPLES; t++) {
        chip_voice_play(v, {}, 1);
        if (v.pitch_count == 0) restarts.push_back(t);
    }
    const int period = v.tables->pitch[VOICED.pitch];
    ASSERT_GE(restarts.size(), 3u);
    for (size_t i = 1; i < restarts.size(); i++) EXPECT_EQ(restarts[i] - restarts[i - 1], period);
}

std::vector<uint8_t> chain_of(const std::vector<LpcFrame>& frames, int pitch_bits, bool ending) {
    ChainBits bits;
    for (const LpcFrame& f : frames) bits.put_frame(f, pitch_bits);
    if (ending) bits.put(4095, 12);
    if (ending) bits.bytes.pop_back();  // as a written chain: the incomplete last byte is not stored
    return bits.bytes;
}

// A stop frame ends speech after its IP 7 on every chip: 200 (n + 1) samples.
TEST(ChipBehaviour, StopFrameEndsSpeech) {
    for (ChipId chip : {ChipId::tms5220, ChipId::tms5100}) {
        for (int n : {0, 1, 3}) {
            std::vector<uint8_t> bytes = chain_of(std::vector<LpcFrame>(size_t(n), VOICED), chip_layout(chip).pitch_bits, true);
            ModelRender r = render_bytes(chip, bytes);
            EXPECT_EQ(r.samples.size(), size_t(200 * (n + 1))) << chip_name(chip) << " " << n;
            ASSERT_EQ(r.frames.size(), size_t(n + 1));
            for (int i = 0; i <= n; i++) EXPECT_EQ(r.frame_start[size_t(i)], 24 + 200 * i);
        }
    }
}

// A 52xx's FIFO running empty ends speech after the frame being read, whose field is
// completed with 0 bits and whose later fields keep their indices; a 51xx reads 1 bits past
// its data and stops only at the stop code they make.
TEST(ChipBehaviour, EndOfDataPerFamily) {
    // Four 50-bit frames: 25 bytes exactly, no stop code.
    std::vector<LpcFrame> four(4, VOICED);
    ModelRender r = render_bytes(ChipId::tms5220, chain_of(four, 6, false));
    EXPECT_EQ(r.frames.size(), 4u);
    EXPECT_EQ(r.samples.size(), 800u);

    // Three frames cut after 112 bits: the third has energy, repeat and pitch, one bit of K1.
    std::vector<uint8_t> bytes = chain_of({VOICED, VOICED_LOUD, VOICED}, 6, false);
    bytes.resize(14);
    ModelRender cut = render_bytes(ChipId::tms5220, bytes);
    ASSERT_EQ(cut.frames.size(), 3u);
    ASSERT_EQ(cut.samples.size(), 600u);
    ChipVoice v = voice_after(ChipId::tms5220, {VOICED, VOICED_LOUD});
    LpcFrame partial = VOICED;
    partial.k[1] = VOICED.k[1] & 16;
    chip_voice_parse(v, partial, 4, true);
    EXPECT_EQ(v.k_index[0], partial.k[1]);
    EXPECT_EQ(v.k_index[1], VOICED_LOUD.k[2]);
    std::vector<int8_t> tail(200);
    ASSERT_EQ(chip_voice_play(v, {nullptr, tail.data(), nullptr}), CHIP_STOP_SAMPLES);
    for (int i = 0; i < CHIP_STOP_SAMPLES; i++) ASSERT_EQ(cut.samples[size_t(424 + i)], 128 + tail[size_t(i)]) << i;

    // Eight 49-bit frames on a 51xx: 49 bytes exactly; the 1 bits after them are a stop frame.
    std::vector<LpcFrame> eight(8, VOICED);
    ModelRender rom = render_bytes(ChipId::tms5110a, chain_of(eight, 5, false));
    EXPECT_EQ(rom.frames.size(), 9u);
    EXPECT_EQ(rom.samples.size(), 1800u);
    // Cut inside the eighth frame: completed with 1 bits, then the stop frame.
    std::vector<uint8_t> short_rom = chain_of(eight, 5, false);
    short_rom.resize(46);
    EXPECT_EQ(render_bytes(ChipId::tms5110a, short_rom).samples.size(), 1800u);
    // No data: a 52xx parses a silence frame and ends; a 51xx a stop frame.
    EXPECT_EQ(chip_render(ChipId::tms5200, nullptr, 0, 4).samples.size(), 200u);
    EXPECT_EQ(chip_render(ChipId::cd2801, nullptr, 0, 4).samples.size(), 200u);
}

// The 52xx's FIFO tests at field boundaries: data that ends exactly at one completes no
// further field, and a frame cut in or right after its energy field does not zero K5..K10
// even after an unvoiced frame. Each chain is made to end on a byte boundary with repeat
// frames (11 bits) and silences (4 bits) before the frame before its last; the render must
// be that of the frames parsed with exactly the fields the chip read.
TEST(ChipBehaviour, A52xxChainEndingWithoutAStopCodeParsesOnlyTheFieldsItHolds) {
    const LpcFrame REPEAT = make_frame(9, 1, 22);
    struct Case {
        const char* name;
        LpcFrame before;  // the frame before the padding
        LpcFrame last;    // as the chip reads it (bits past the data read as 0)
        int bits;         // bits of `last` in the data
        int fields;       // fields the chip parses from them
        bool upper_zero;  // K5..K10 go to 0: this parse read a pitch of 0
    };
    LpcFrame cut_k1 = VOICED;
    cut_k1.k[1] = VOICED.k[1] & 0x1C;  // three of its five bits in the data
    LpcFrame energy_only = VOICED_LOUD;
    energy_only.repeat = energy_only.pitch = 0;
    for (int i = 1; i <= 10; i++) energy_only.k[i] = 0;
    LpcFrame cut_energy = energy_only;
    cut_energy.energy = 12;  // 1100: two bits in the data, two zero bits
    const Case cases[] = {
        {"after the pitch", VOICED_LOUD, VOICED, 11, 3, false},
        {"after the pitch of an unvoiced frame", VOICED_LOUD, UNVOICED, 11, 3, true},
        {"after K2", VOICED_LOUD, VOICED, 21, 5, false},
        {"after K9", VOICED_LOUD, VOICED, 47, 12, false},
        {"inside K1", VOICED_LOUD, cut_k1, 14, 4, false},
        {"after the energy, unvoiced before", UNVOICED, energy_only, 4, 1, false},
        {"inside the energy, unvoiced before", UNVOICED, cut_energy, 2, 1, false},
        {"after the energy, voiced before", VOICED, energy_only, 4, 1, false},
    };
    for (ChipId chip : {ChipId::tms5220, ChipId::tms5200}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(chip_name(chip)) + ", data ending " + c.name);
            // Repeats and silences that bring the end of the data onto a byte boundary, then
            // the frame before the last.
            std::vector<LpcFrame> frames = {VOICED_LOUD};
            ChainBits probe;
            probe.put_frame(VOICED_LOUD);
            probe.put_frame(c.before);
            int repeats = 0, silences = 0;
            while ((probe.bits + 11 * repeats + 4 * silences + c.bits) % 8 != 0)
                if (++silences == 2) silences = 0, repeats++;
            for (int i = 0; i < repeats; i++) frames.push_back(REPEAT);
            for (int i = 0; i < silences; i++) frames.push_back(SILENCE);
            frames.push_back(c.before);
            ChainBits chain;
            for (const LpcFrame& f : frames) chain.put_frame(f);
            ChainBits whole = chain;
            whole.put_frame(c.last);
            chain.bytes.assign(whole.bytes.begin(), whole.bytes.begin() + (chain.bits + c.bits) / 8);
            ASSERT_GE(chain.bytes.size(), 9u);

            ChipVoice v;
            chip_voice_start(v, chip);
            std::vector<int8_t> expected(CHIP_LEAD_IN_SAMPLES + CHIP_FRAME_SAMPLES * (frames.size() + 1));
            size_t n = static_cast<size_t>(chip_voice_lead_in(v, {nullptr, expected.data(), nullptr}));
            for (const LpcFrame& f : frames) n += static_cast<size_t>(chip_voice_frame(v, f, {nullptr, expected.data() + n, nullptr}));
            chip_voice_parse(v, c.last, c.fields, true);
            EXPECT_EQ(v.zero_upper, c.upper_zero);
            n += static_cast<size_t>(chip_voice_play(v, {nullptr, expected.data() + n, nullptr}));
            expected.resize(n);

            const ModelRender r = render_bytes(chip, chain.bytes);
            ASSERT_EQ(r.frames.size(), frames.size() + 1);
            EXPECT_EQ(dac_codes(r), std::vector<int>(expected.begin(), expected.end()));
            const std::vector<LpcFrame> read = chip_frames(chip, chain.bytes.data(), static_cast<int64_t>(chain.bytes.size()));
            ASSERT_EQ(read.size(), frames.size() + 1);
            LpcFrame parsed{};  // the fields read; the others 0
            for (int field = 0; field < c.fields; field++) frame_field(parsed, field) = frame_field(c.last, field);
            EXPECT_EQ(std::memcmp(&read.back(), &parsed, sizeof parsed), 0);
        }
    }
}

// A 52xx speaks only from the ninth byte its FIFO receives: a chain of 1 to 8 bytes plays
// as a host plays it, padded with 0xFF bytes (all 1 bits) to nine.
TEST(ChipBehaviour, A52xxChainShorterThanNineBytesPlaysPaddedWithOnes) {
    struct Case {
        std::vector<uint8_t> bytes;
        size_t frames;  // frames played, the one that ends speech included
    };
    const Case cases[] = {
        {{0x00}, 3},                    // two silences, then the 1 bits: a stop frame
        {{0x00, 0x00, 0x00, 0x00}, 9},  // eight silences and the stop frame
        {{0xa9, 0x30, 0xd3}, 2},        // a voiced frame completed with 1 bits, then stop
        {{0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d, 0xfe}, 2},  // one voiced frame and its stop code
        {{0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}, 17},
    };
    for (ChipId chip : {ChipId::tms5220, ChipId::tms5200}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(chip_name(chip)) + ", " + std::to_string(c.bytes.size()) + " bytes");
            std::vector<uint8_t> padded = c.bytes;
            padded.resize(9, 0xFF);
            const ModelRender r = render_bytes(chip, c.bytes);
            EXPECT_EQ(r.frames.size(), c.frames);
            EXPECT_EQ(r.samples, render_bytes(chip, padded).samples);
            EXPECT_EQ(chip_frames(chip, c.bytes.data(), static_cast<int64_t>(c.bytes.size())).size(), c.frames);
        }
    }
    // Nine bytes start the chip with nothing added: they end with the FIFO.
    EXPECT_EQ(render_bytes(ChipId::tms5220, std::vector<uint8_t>(9, 0x00)).frames.size(), 18u);
}

// Any bytes end speech on every chip, with a frame every 200 samples after the lead-in and
// 176 samples for the last.
TEST(ChipBehaviour, AnyBytesEndWithWholeFrames) {
    std::mt19937 random(22);
    for (ChipId chip : CHIP_ORDER) {
        for (int n = 0; n < 40; n++) {
            std::vector<uint8_t> bytes(random() % 200);
            for (uint8_t& b : bytes) b = static_cast<uint8_t>(random());
            ModelRender r = render_bytes(chip, bytes);
            ASSERT_FALSE(r.frames.empty());
            ASSERT_EQ(r.samples.size(), 200 * r.frames.size()) << chip_name(chip) << " " << n;
            for (size_t i = 0; i < r.frames.size(); i++) ASSERT_EQ(r.frame_start[i], int32_t(24 + 200 * i));
        }
    }
}

// Volume scales the DAC code around 128, truncating toward zero; 4 is the chip's own code.
TEST(ChipBehaviour, VolumeScalesTheCode) {
    const std::vector<uint8_t> chain = {0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d, 0xfe};
    std::vector<int> d = dac_codes(render_bytes(ChipId::tms5220, chain));
    for (int volume : {1, 2, 8}) {
        ModelRender r = chip_render(ChipId::tms5220, chain.data(), int64_t(chain.size()), volume);
        ASSERT_EQ(r.samples.size(), d.size());
        for (size_t i = 0; i < d.size(); i++)
            ASSERT_EQ(r.samples[i], std::clamp(128 + d[i] * volume / 4, 0, 255)) << volume << " " << i;
    }
}

// Deterministic from the start state; a copy taken mid-chain plays on identically.
TEST(ChipBehaviour, DeterministicAndCopyable) {
    std::vector<LpcFrame> frames = {VOICED, UNVOICED, VOICED_LOUD, SILENCE, UNVOICED_SOFT, VOICED, STOP};
    std::vector<uint8_t> bytes = chain_of(frames, 6, true);
    ModelRender a = render_bytes(ChipId::tms5220, bytes), b = render_bytes(ChipId::tms5220, bytes);
    EXPECT_EQ(a.samples, b.samples);
    EXPECT_EQ(a.samples.size(), 1400u);

    ChipVoice v = voice_after(ChipId::tms5220, {VOICED, UNVOICED, VOICED_LOUD});
    chip_voice_parse(v, SILENCE);
    chip_voice_play(v, {}, 77);
    ChipVoice copy = v;
    std::vector<int16_t> ya(1000), yb(1000);
    size_t na = 0, nb = 0;
    na += size_t(chip_voice_play(v, {ya.data(), nullptr, nullptr}));
    nb += size_t(chip_voice_play(copy, {yb.data(), nullptr, nullptr}));
    for (const LpcFrame& f : {UNVOICED_SOFT, VOICED, STOP}) {
        na += size_t(chip_voice_frame(v, f, {ya.data() + na, nullptr, nullptr}));
        nb += size_t(chip_voice_frame(copy, f, {yb.data() + nb, nullptr, nullptr}));
    }
    EXPECT_EQ(na, 123u + 200 + 200 + 176);
    EXPECT_EQ(ya, yb);
    EXPECT_FALSE(v.speaking);
    EXPECT_EQ(chip_voice_frame(v, VOICED, {}), 0);
}

}  // namespace
