// SPDX-License-Identifier: GPL-3.0-or-later
// Tables of the Arduino Talkie player, on its own scales:
//
//   energy   amplitude of the excitation, index 0..14 (15 is the stop code, never looked up)
//   pitch    period in ticks, index 0..63 (0 = unvoiced); the TMS5220 pitch list
//   k        K1, K2 in units of 2^-15 (TMS5220 k1, k2 in 1/512 times 64);
//            K3..K10 in units of 2^-7 (TMS5220 k3..k10 in 1/512 divided by 4, all exact)
//   chirp    voiced excitation by period counter, 21 entries; 0 from index 21 on
#pragma once

#include <cstdint>

inline constexpr int TALKIE_ENERGY_COUNT = 15;
inline constexpr int TALKIE_CHIRP_SIZE = 21;

extern const int32_t TALKIE_ENERGY[TALKIE_ENERGY_COUNT];
extern const int32_t TALKIE_PITCH[64];
// TALKIE_K[i][index] for coefficient i = 1..10, index 0..K_MAX[i]; row 0 and unused indices 0.
extern const int32_t TALKIE_K[11][32];
extern const int32_t TALKIE_CHIRP[TALKIE_CHIRP_SIZE];
