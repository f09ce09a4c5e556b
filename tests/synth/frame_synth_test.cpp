// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "synth/coefficient_tables.h"
#include "tests/synth/synth_test_util.h"

namespace {

// The lattice in plain 32-bit arithmetic, as the chip's own description computes it,
// with every step checked for overflow. Where it does not overflow, the synthesizer
// must give the same samples.
struct Lattice32 {
    int32_t x[12] = {};
    int32_t counter = 0;
    bool overflowed = false;
    VoiceNoise noise;  // its pulses: bit 1 of each draw

    int32_t mul(int32_t a, int32_t b) {
        int32_t r;
        overflowed |= __builtin_mul_overflow(a, b, &r);
        return r;
    }
    int32_t add(int32_t a, int32_t b) {
        int32_t r;
        overflowed |= __builtin_add_overflow(a, b, &r);
        return r;
    }

    void frame(const SynthParams& p, int volume, uint8_t* out) {
        int32_t energy = p.prev_energy, pitch = p.prev_pitch, k[11];
        for (int i = 0; i <= 10; i++) k[i] = p.prev_k[i];
        int32_t target = p.new_energy == 511 ? 0 : p.new_energy;
        bool inhibit = (p.prev_energy == 0 && p.new_energy > 0) || (p.prev_pitch > 0 && p.new_pitch == 0) ||
                       (p.prev_pitch == 0 && p.new_pitch > 0);
        for (int q = 0; q < 8; q++) {
            for (int s = 0; s < 25; s++) {
                int32_t e = pitch != 0 ? chirp_table[counter] : ((noise.next_additive() & 2) ? 64 : -64);
                counter = counter + 1 <= pitch ? counter + 1 : 0;
                int32_t u[11];
                u[10] = mul(e, energy);
                for (int i = 10; i >= 1; i--) {
                    u[i - 1] = add(u[i], -(mul(k[i], x[i]) / 512));
                    x[i + 1] = add(x[i], mul(k[i], u[i - 1]) / 512);
                }
                x[1] = u[0];
                int32_t v = u[0] > 61440 ? 61440 : (u[0] < -61440 ? -61440 : u[0]);
                out[q * 25 + s] = static_cast<uint8_t>(v * volume / 2048 + 128);
                if (inhibit || s < 2 || s % 2) continue;
                int d = interp_divisors[q];
                if (s == 2)
                    energy += (target - energy) / d;
                else if (s == 4)
                    pitch += (p.new_pitch - pitch) / d;
                else
                    k[s / 2 - 2] += (p.new_k[s / 2 - 2] - k[s / 2 - 2]) / d;
            }
        }
    }
};

std::vector<uint8_t> synth(const SynthParams& p) {
    synth_params = p;
    std::vector<uint8_t> out(FRAME_SAMPLES);
    synth_frame(out.data());
    return out;
}

SynthParams steady(int32_t energy, int32_t pitch) {
    SynthParams p{};
    p.chip = ChipId::tms5220;
    p.prev_energy = p.new_energy = energy;
    p.prev_pitch = p.new_pitch = pitch;
    return p;
}

}  // namespace

TEST(FrameSynth, VolumeZeroGivesSilence) {
    reset_all();
    volume_level = 0;
    SynthParams p = steady(321, 40);
    p.prev_k[1] = p.new_k[1] = 400;
    for (uint8_t s : synth(p)) ASSERT_EQ(s, 128);
}

TEST(FrameSynth, AllKZeroOutputsExcitationTimesEnergy) {
    for (int32_t pitch : {40, 0}) {
        reset_all();
        volume_level = 4;
        VoiceNoise noise = VoiceNoise::seeded(7);
        std::vector<int> expected;
        int counter = 0;
        for (int i = 0; i < FRAME_SAMPLES; i++) {
            int e = pitch ? chirp_table[counter] : ((noise.next_additive() & 2) ? 64 : -64);
            counter = counter + 1 <= pitch ? counter + 1 : 0;
            expected.push_back(e * 321 * 4 / 2048 + 128);
        }
        playback_voice.noise = VoiceNoise::seeded(7);
        std::vector<uint8_t> out = synth(steady(321, pitch));
        for (int i = 0; i < FRAME_SAMPLES; i++) ASSERT_EQ(out[i], expected[i]) << "pitch " << pitch << " sample " << i;
        // With pitch 0 the counter stays 0.
        if (pitch == 0) {
            EXPECT_EQ(lattice_state.pitch_counter, 0);
        }
    }
}

TEST(FrameSynth, ClipsTheOutputButNotTheFilterMemory) {
    reset_all();
    volume_level = 4;
    // All k = 0, pitch period 100: sample i reads chirp_table[(15 + i) % 101], so the
    // last sample reads chirp_table[12] = 95, and 95 x 1000 passes the clip level.
    lattice_state.pitch_counter = 15;
    std::vector<uint8_t> out = synth(steady(1000, 100));
    EXPECT_EQ(chirp_table[12], 95);
    EXPECT_EQ(out[199], 61440 * 4 / 2048 + 128);  // 248
    EXPECT_EQ(lattice_state.x[1], 95000);
    EXPECT_EQ(out[0], 15 * 1000 * 4 / 2048 + 128);
}

TEST(FrameSynth, InterpolationInhibitRules) {
    // Speech starting from silence: the frame keeps energy 0, so with an empty filter
    // every sample is 128.
    reset_all();
    SynthParams p{};
    p.chip = ChipId::tms5220;
    p.new_energy = 321;
    p.new_pitch = 40;
    for (uint8_t s : synth(p)) ASSERT_EQ(s, 128);

    // A stop frame after a voiced frame: the pitch drops to 0, so the frame repeats the
    // voiced targets; it sounds exactly like a steady voiced frame.
    reset_all();
    SynthParams voiced = steady(114, 40);
    voiced.prev_k[1] = voiced.new_k[1] = 300;
    std::vector<uint8_t> held = synth(voiced);
    reset_all();
    SynthParams stop = voiced;
    stop.new_energy = END_ENERGY;
    stop.new_pitch = 0;
    stop.new_k[1] = 0;
    EXPECT_EQ(synth(stop), held);

    // A stop frame after an unvoiced frame fades the energy to 0 over the frame.
    reset_all();
    volume_level = 4;
    SynthParams fade = steady(321, 0);
    fade.new_energy = END_ENERGY;
    std::vector<uint8_t> out = synth(fade);
    for (int i = 175; i < FRAME_SAMPLES; i++) {
        // The last step (divisor 1) reaches 0 at sample 177; the empty filter then rests.
        if (i > 177) {
            ASSERT_EQ(out[i], 128) << i;
        }
    }
    EXPECT_NE(out[0], 128);
}

TEST(FrameSynth, SixtyFourBitLatticeMatches32BitWhereItFitsAndNeverOverflows) {
    std::mt19937 rng(5220);
    int compared = 0, overflowing = 0;
    for (int chain = 0; chain < 300; chain++) {
        reset_all();
        volume_level = static_cast<int32_t>(rng() % 5);
        Lattice32 ref;
        bool extreme = chain % 3 == 0;
        for (int n = 0; n < 40; n++) {
            // Random indices; every third chain uses only the ends of each table.
            int energy = 1 + static_cast<int>(rng() % 14);
            int pitch = static_cast<int>(rng() % 64);
            std::vector<int> k;
            for (int i = 1; i <= 10; i++) {
                int top = K_MAX[i];
                k.push_back(extreme ? (rng() % 2 ? top : 0) : static_cast<int>(rng() % (top + 1)));
            }
            if (extreme) energy = 13 + static_cast<int>(rng() % 2);
            int kind = static_cast<int>(rng() % 8);
            LpcFrame f = kind == 0 ? make_frame(0, 0, 0) : kind == 1 ? make_frame(energy, 1, pitch) : make_frame(energy, 0, pitch, k);
            std::strcpy(chain_path, "t");
            encode_chain({f});
            fifo_reset();
            fifo_put({chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length});
            decode_frame(ChipId::tms5220);
            unsigned seed = static_cast<unsigned>(rng());
            uint8_t expected[FRAME_SAMPLES], out[FRAME_SAMPLES];
            ref.noise = VoiceNoise::seeded(seed);
            ref.frame(synth_params, volume_level, expected);
            playback_voice.noise = VoiceNoise::seeded(seed);
            synth_frame(out);
            for (int i = 0; i < FRAME_SAMPLES; i++) ASSERT_LE(out[i], 248);
            if (ref.overflowed) {
                overflowing++;
                break;  // the 32-bit state is meaningless from here on
            }
            ASSERT_EQ(std::vector<uint8_t>(out, out + FRAME_SAMPLES),
                      std::vector<uint8_t>(expected, expected + FRAME_SAMPLES))
                << "chain " << chain << " frame " << n;
            compared++;
        }
    }
    EXPECT_GT(compared, 1000);
    // The extreme chains do drive 32-bit products past their range.
    EXPECT_GT(overflowing, 10);
}
