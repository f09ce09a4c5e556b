// SPDX-License-Identifier: GPL-3.0-or-later
// Everything the sound view draws for a chain, computed once and kept: the samples and
// frame tracks, the spectrogram (one column per 40 samples: five per frame, 5 ms at
// 8000 samples/s) and the reductions for drawing at any zoom.
#pragma once

#include <cstdint>

#include "analysis/chain_sound.h"
#include "analysis/sound_levels.h"
#include "analysis/spectrogram.h"

inline constexpr int CHAIN_SPECTRUM_HOP = 40;

struct ChainAnalysis {
    ChainSound sound;
    Spectrogram spectrogram;
    WaveLevels wave;
    SpectrogramLevels spectrum;
};

// The spectrogram and reductions of `a.sound`. Touches no global state: any thread.
void analyse_derived(ChainAnalysis& a);

// After `a.sound` was replaced by a new analysis of an edited chain, given the samples it
// had before: recomputes only what depends on the samples that changed. Returns the first
// changed sample (the sample count when none changed). Any thread.
int64_t update_derived(ChainAnalysis& a, const std::vector<uint8_t>& old_samples);
