// SPDX-License-Identifier: GPL-3.0-or-later
// TMS5220 coefficient tables: the frame indices of a chain index these.
//
// Reflection coefficients are in units of 1/512; energies are amplitudes that multiply
// the excitation; pitch values are periods in samples.
#pragma once

#include <cstdint>

inline constexpr int32_t END_ENERGY = 511;  // energy_table[15]: marks the stop frame, no amplitude

extern const int32_t energy_table[16];
extern const int32_t pitch_table[64];  // [0] = 0: unvoiced
extern const int32_t k1_table[32];
extern const int32_t k2_table[32];
extern const int32_t k3_table[16];
extern const int32_t k4_table[16];
extern const int32_t k5_table[16];
extern const int32_t k6_table[16];
extern const int32_t k7_table[16];
extern const int32_t k8_table[8];
extern const int32_t k9_table[8];
extern const int32_t k10_table[8];
// Voiced excitation, indexed by the pitch period counter (0..160): 41 values, then zeros.
extern const int32_t chirp_table[162];
// Divisor of each of the eight interpolation steps of a frame.
extern const int8_t interp_divisors[8];

// k_tables[i] is the table of coefficient k i, i = 1..10; [0] is null.
extern const int32_t* const k_tables[11];
