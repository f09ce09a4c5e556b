// SPDX-License-Identifier: GPL-3.0-or-later
// Reductions of a sound kept for drawing at any zoom: the waveform's minimum and maximum
// per block of samples and the spectrogram's column maxima, each halved level by level,
// so that a view reads about one cached value per pixel whatever its scale.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/spectrogram.h"

inline constexpr int WAVE_BLOCK = 25;  // samples per level-0 block: 8 per 200-sample frame

struct WaveLevels {
    // levels[L][2 * i] and [2 * i + 1]: min and max of block i of 25 * 2^L samples.
    std::vector<std::vector<uint8_t>> levels;
    int64_t count = 0;  // samples
};

struct SpectrogramLevels {
    // levels[0] is the spectrogram's cells; levels[L] column i is the cell-wise maximum of
    // columns 2i and 2i + 1 of level L - 1.
    std::vector<std::vector<uint8_t>> levels;
    std::vector<int> columns;  // per level
    int bins = 0;
};

void build_wave_levels(const uint8_t* samples, int64_t count, WaveLevels& out);
// Recomputes the blocks that hold samples [first, last), at every level.
void update_wave_levels(const uint8_t* samples, int64_t count, int64_t first, int64_t last, WaveLevels& out);

void build_spectrogram_levels(const Spectrogram& s, SpectrogramLevels& out);
// Recomputes level-0 columns [first, last) from `s` and everything above them.
void update_spectrogram_levels(const Spectrogram& s, int first, int last, SpectrogramLevels& out);
