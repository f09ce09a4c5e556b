// SPDX-License-Identifier: GPL-3.0-or-later
// Short-time spectra of a sound: Hann-windowed frames of about 32 ms every `hop` samples,
// magnitudes in dB, stored as bytes of half a decibel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

inline constexpr float SPECTRUM_DB_MIN = -120.0f;  // cell value 0
inline constexpr float SPECTRUM_DB_STEP = 0.5f;    // per cell step; 255 is +7.5 dB

struct Spectrogram {
    int rate = 8000;
    int window = 256;  // samples per transform
    int hop = 25;      // samples between column centres
    int bins = 129;    // window / 2 + 1, 0 Hz to rate / 2
    int columns = 0;
    // columns x bins, column-major: cells[c * bins + b]. 0 dB is a full-scale sine.
    std::vector<uint8_t> cells;

    const uint8_t* column(int c) const { return cells.data() + static_cast<size_t>(c) * static_cast<size_t>(bins); }
    // Column c is centred on sample c * hop + hop / 2.
    double column_centre(int c) const { return c * static_cast<double>(hop) + hop / 2.0; }
    double bin_hz(int b) const { return b * static_cast<double>(rate) / window; }
};

inline float spectrum_cell_db(uint8_t cell) { return SPECTRUM_DB_MIN + SPECTRUM_DB_STEP * cell; }

// Window of 32 ms at `rate`, rounded to an even sample count.
int spectrogram_window(int rate);

// Spectrogram of `count` samples (full scale +-1) at `rate`, one column every `hop`
// samples, ceil(count / hop) columns; the samples outside [0, count) count as silence.
void compute_spectrogram(const float* samples, int64_t count, int rate, int hop, Spectrogram& out);
// The same for unsigned 8-bit samples centred on 128 (+-128 is full scale).
void compute_spectrogram_u8(const uint8_t* samples, int64_t count, int rate, int hop, Spectrogram& out);
// Recomputes the columns whose windows touch samples [first, last) in place.
void update_spectrogram_u8(const uint8_t* samples, int64_t count, int64_t first, int64_t last, Spectrogram& out);
