// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/chain_analysis.h"
#include "analysis/sound_levels.h"
#include "analysis/spectrogram.h"
#include "synth/coefficient_tables.h"
#include "synth/synth_voice.h"
#include "tests/analysis/analysis_test_util.h"

namespace {

// Checks the spectrogram and the wave levels against answers worked out another way: a pure sine,
// the harmonics the pitch table predicts, and a plain search for minima and maxima. The sine and
// the random samples go straight to the functions under test, while the voiced chain passes
// through the global chain_buffer and the whole analysis. Spectrogram cells are compared in
// decibels.
float cell_db(const Spectrogram& s, int c, int b) { return spectrum_cell_db(s.column(c)[b]); }

TEST(Spectrogram, FullScaleSineIsZeroDecibelsAtItsBin) {
    const int rate = 8000;
    std::vector<float> sine(8000);
    // Bins are 8000 / 256 = 31.25 Hz apart, so 1000 Hz falls exactly on bin 32 and its level is
    // not split between two bins.
    const double hz = 1000.0;  // bin 32 of the 256-sample window
    for (size_t i = 0; i < sine.size(); i++) sine[i] = static_cast<float>(std::sin(2 * M_PI * hz * i / rate));
    Spectrogram s;
    compute_spectrogram(sine.data(), static_cast<int64_t>(sine.size()), rate, 40, s);
    EXPECT_EQ(s.window, 256);
    EXPECT_EQ(s.bins, 129);
    EXPECT_EQ(s.columns, 200);
    int c = 100;
    EXPECT_NEAR(cell_db(s, c, 32), 0.0f, 0.6f);
    // Bin 40 is 1250 Hz, eight bins away, where only the window's leakage remains.
    EXPECT_LT(cell_db(s, c, 40), -60.0f);
    EXPECT_NEAR(s.bin_hz(32), 1000.0, 1e-9);
    // The first column's window is half silence.
    EXPECT_LT(cell_db(s, 0, 32), -3.0f);
}

// A steady voiced chain: harmonics of rate / (period + 1), the counter running 0..period.
TEST(Spectrogram, VoicedChainShowsItsHarmonicsWhereThePitchTableSays) {
    for (int pitch_index : {12, 20, 33}) {
        SCOPED_TRACE(pitch_index);
        // With identical frames the previous and current targets are equal after the first, so the
        // pitch holds still.
        open_frames(std::vector<LpcFrame>(40, flat_voiced(8, pitch_index)));
        ChainAnalysis a;
        analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, ANALYSIS_VOLUME, a.sound, ChipId::tms5220);
        analyse_derived(a);
        const Spectrogram& s = a.spectrogram;
        double f0 = 8000.0 / (pitch_table[pitch_index] + 1);
        EXPECT_FLOAT_EQ(a.sound.frames[10].pitch_hz, static_cast<float>(f0));
        double bin_hz = s.bin_hz(1);
        int c = 20 * 5;  // a column in the middle of frame 20
        for (int h = 1; h * f0 < 3000.0; h++) {
            SCOPED_TRACE(h);
            // The search band reaches halfway to the neighbouring harmonics, rounded inward. With
            // an f0 of 100 Hz and bins of 31.25 Hz, the first harmonic is sought from 50 to 150
            // Hz, in bins 2 to 4.
            int lo = static_cast<int>(std::ceil((h - 0.5) * f0 / bin_hz));
            int hi = static_cast<int>(std::floor((h + 0.5) * f0 / bin_hz));
            int peak = lo;
            for (int b = lo; b <= hi; b++)
                if (s.column(c)[b] > s.column(c)[peak]) peak = b;
            EXPECT_LE(std::abs(peak * bin_hz - h * f0), bin_hz);
            // A peak, not a plateau: it stands above the valley before it.
            EXPECT_GT(cell_db(s, c, peak) - cell_db(s, c, lo), 6.0f);
        }
    }
}

TEST(SoundLevels, EveryLevelHoldsTheExtremesOfItsSpan) {
    std::vector<uint8_t> samples(25 * 37 + 11);
    // A fixed seed, so a failure repeats with the same samples.
    VoiceNoise random = VoiceNoise::seeded(7);
    for (uint8_t& v : samples) v = static_cast<uint8_t>(random.next_additive() % 256);
    WaveLevels w;
    build_wave_levels(samples.data(), static_cast<int64_t>(samples.size()), w);
    for (size_t level = 0; level < w.levels.size(); level++) {
        size_t span = WAVE_BLOCK << level;
        size_t blocks = w.levels[level].size() / 2;
        // Rounded up, as the last block may be partial: 936 samples in spans of 100 would make 10
        // blocks, the last holding 36.
        EXPECT_EQ(blocks, (samples.size() + span - 1) / span);
        for (size_t b = 0; b < blocks; b++) {
            // Starting from the opposite extremes, the first sample replaces both.
            uint8_t lo = 255, hi = 0;
            for (size_t i = b * span; i < std::min(samples.size(), (b + 1) * span); i++) {
                lo = std::min(lo, samples[i]);
                hi = std::max(hi, samples[i]);
            }
            ASSERT_EQ(w.levels[level][2 * b], lo) << level << " " << b;
            ASSERT_EQ(w.levels[level][2 * b + 1], hi) << level << " " << b;
        }
    }
    // The top level is a single minimum and maximum pair covering the whole sound.
    EXPECT_EQ(w.levels.back().size(), 2u);
}

}  // namespace
