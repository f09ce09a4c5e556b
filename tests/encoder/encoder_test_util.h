// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "synth/coefficient_tables.h"

// A vowel: a pulse train of `period` samples through the chip's own lattice with the
// reflection coefficients k[1..10] (in 1/512), at 8000 samples/s, peak about `peak`. Each
// period starts with `pulse` (null: a single unit sample) and is 0 after it.
inline std::vector<float> synthetic_vowel(double seconds, int period, const int* k512, double peak = 0.5,
                                          const std::vector<double>* pulse = nullptr) {
    size_t n = static_cast<size_t>(seconds * 8000);
    std::vector<double> y(n);
    double x[12] = {};
    double top = 0;
    for (size_t t = 0; t < n; t++) {
        const size_t at = t % static_cast<size_t>(period);
        double u = pulse != nullptr ? (at < pulse->size() ? (*pulse)[at] : 0.0) : at == 0 ? 1.0 : 0.0;
        for (int i = 10; i >= 1; i--) {
            u -= k512[i] / 512.0 * x[i];
            x[i + 1] = x[i] + k512[i] / 512.0 * u;
        }
        x[1] = u;
        y[t] = u;
        top = std::max(top, std::fabs(u));
    }
    std::vector<float> out(n);
    for (size_t t = 0; t < n; t++) out[t] = static_cast<float>(y[t] / top * peak);
    return out;
}

inline std::vector<float> white_noise(double seconds, double level, uint32_t seed = 1) {
    std::vector<float> out(static_cast<size_t>(seconds * 8000));
    for (float& s : out) {
        seed = seed * 1664525u + 1013904223u;
        s = static_cast<float>(((seed >> 8) / 16777216.0 * 2 - 1) * level);
    }
    return out;
}
