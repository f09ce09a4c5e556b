// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "encoder/energy_path.h"
#include "encoder/speech_encoder.h"
#include "tests/encoder/encoder_test_util.h"

namespace {

const int VOWEL_K[11] = {0, -379, 249, -116, 0, 0, 0, 0, 0, 0, 0};

bool speaking(const LpcFrame& f) { return f.energy >= 1 && f.energy <= 14; }

// A vowel whose loudness alternates every 100 ms between loud and 18 dB quieter, a hiss
// between its halves.
std::vector<float> loud_and_quiet() {
    std::vector<float> vowel = synthetic_vowel(1.2, 80, VOWEL_K, 0.4);
    for (size_t i = 0; i < vowel.size(); i++)
        if ((i / 800) % 2 == 1) vowel[i] *= 0.125f;
    std::vector<float> out(800, 0.0f);
    out.insert(out.end(), vowel.begin(), vowel.begin() + 4800);
    std::vector<float> hiss = white_noise(0.2, 0.05, 7);
    out.insert(out.end(), hiss.begin(), hiss.end());
    out.insert(out.end(), vowel.begin() + 4800, vowel.end());
    out.insert(out.end(), 800, 0.0f);
    return out;
}

struct Case {
    EncoderTarget target;
    ChipId chip;
    double scale;  // the input's scale on the target, as the encoder brings it there
};

}  // namespace

TEST(EnergyPath, TheChosenEnergiesCostNoMoreAndFollowTheInputsLoudness) {
    const std::vector<float> input = loud_and_quiet();
    for (const Case& c : {Case{EncoderTarget::brantholm, ChipId::tms5220, 1.0},
                          Case{EncoderTarget::chip, ChipId::tms5220, 1.2},
                          Case{EncoderTarget::chip, ChipId::tms5200, 1.2},
                          Case{EncoderTarget::talkie, ChipId::tms5220, 1.2}}) {
        SCOPED_TRACE(target_name(c.target));
        EncoderOptions encode(c.chip);
        encode.target = c.target;
        const std::vector<LpcFrame> encoded = encode_speech(input, encode);
        RefineOptions options(c.chip);
        options.target = c.target;
        options.input_scale = c.scale;
        options.allow_clip = 0;
        // Every speaking frame at one energy: the loudness the input alternates is lost.
        std::vector<LpcFrame> flat = encoded;
        for (LpcFrame& fr : flat)
            if (speaking(fr)) fr.energy = 8;
        const double flat_cost = energy_path_cost(flat, input, options);

        std::vector<LpcFrame> one = flat, four = flat;
        WorkerPool single(1), several(4);
        const double cost = choose_energies(one, input, options, single);
        choose_energies(four, input, options, several);
        EXPECT_LT(cost, flat_cost * 0.98);
        EXPECT_NEAR(energy_path_cost(one, input, options), cost, 1e-6 * cost);
        int louder = 0, quieter = 0, loud = 0, quiet = 0;
        for (size_t f = 0; f < one.size(); f++) {
            const LpcFrame& a = flat[f];
            const LpcFrame& b = one[f];
            EXPECT_EQ(b.energy, four[f].energy) << f;  // whatever the number of threads
            EXPECT_EQ(b.pitch, a.pitch) << f;
            EXPECT_EQ(b.repeat, a.repeat) << f;
            EXPECT_TRUE(std::equal(a.k, a.k + 11, b.k)) << f;
            if (!speaking(a)) {
                EXPECT_EQ(b.energy, a.energy) << f;
                continue;
            }
            EXPECT_LE(std::abs(b.energy - a.energy), 1) << f;
            // Frame f sounds mostly over samples 200 f + 100 .. 200 f + 300: the vowel's
            // loud and quiet stretches are 4 frames long (the second half starts at frame 32).
            const int at = (static_cast<int>(f) * 200 + 200 - 800) / 800;
            if (f < 4 || f > 36 || (f > 26 && f < 33)) continue;
            const bool is_loud = at % 2 == 0;
            (is_loud ? loud : quiet)++;
            (is_loud ? louder : quieter) += is_loud ? b.energy > a.energy : b.energy < a.energy;
        }
        EXPECT_GT(loud, 8);
        EXPECT_GT(quiet, 8);
        EXPECT_GE(louder, loud * 2 / 3);
        EXPECT_GE(quieter, quiet * 2 / 3);
    }
}

TEST(EnergyPath, FramesRepeatTheKInEffectWhereThatSoundsNoWorse) {
    // A vowel, a hiss and the vowel again, every speaking frame carrying its own k: as the
    // encoder made them, and with the k of each voicing all alike (a repeat then sounds the
    // same as the frame it replaces).
    const std::vector<float> input = loud_and_quiet();
    EncoderOptions encode(ChipId::tms5220);
    encode.repeat = false;
    const std::vector<LpcFrame> encoded = encode_speech(input, encode);
    std::vector<LpcFrame> steady = encoded;
    for (LpcFrame& fr : steady)
        if (speaking(fr))
            for (int i = 1; i <= 10; i++) fr.k[i] = fr.pitch != 0 ? 8 + i % 3 : 4;
    struct Case {
        const char* name;
        const std::vector<LpcFrame>* frames;
        bool allow;
        int least, most;  // repeats expected
    };
    for (const Case& c : {Case{"as encoded", &encoded, true, 0, 1000}, Case{"steady", &steady, true, 40, 1000},
                          Case{"steady, no repeats", &steady, false, 0, 0}}) {
        SCOPED_TRACE(c.name);
        const std::vector<LpcFrame>& carried = *c.frames;
        RefineOptions options(ChipId::tms5220);
        options.input_scale = 1.2;
        options.allow_clip = 0;
        options.allow_repeat = c.allow;
        std::vector<LpcFrame> frames = carried;
        WorkerPool pool(3);
        const double cost = choose_repeats(frames, input, options, pool);
        EXPECT_NEAR(energy_path_cost(frames, input, options), cost, 1e-6 * cost);
        int repeats = 0;
        for (size_t f = 0; f < frames.size(); f++) {
            const LpcFrame& a = carried[f];
            const LpcFrame& b = frames[f];
            EXPECT_EQ(b.energy, a.energy) << f;
            EXPECT_EQ(b.pitch, a.pitch) << f;
            if (b.repeat == 0) {
                EXPECT_TRUE(std::equal(a.k, a.k + 11, b.k)) << f;
                continue;
            }
            repeats++;
            // Only after a speaking frame of the same voicing, whose k it then plays.
            ASSERT_GT(f, 0u);
            EXPECT_TRUE(speaking(frames[f - 1])) << f;
            EXPECT_EQ(frames[f - 1].pitch != 0, b.pitch != 0) << f;
        }
        EXPECT_GE(repeats, c.least);
        EXPECT_LE(repeats, c.most);
        // What it sounds like costs no more than before, but for the bits saved.
        EXPECT_LE(cost, energy_path_cost(carried, input, options) + 0.1 * 39 * repeats);
    }
}
