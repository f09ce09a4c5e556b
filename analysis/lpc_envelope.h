// SPDX-License-Identifier: GPL-3.0-or-later
// The frequency response of the ten-stage lattice for fixed reflection coefficients: what
// a frame asks for, apart from its excitation.
#pragma once

#include <cstdint>
#include <vector>

// Direct-form coefficients a[0..10] (a[0] = 1) of A(z) = 1 + sum a[j] z^-j, whose inverse
// the lattice realises: each stage i adds k_i z^-i A(1/z), k in units of 1/512.
void lpc_from_k(const int32_t* k_target, double* a);

// |1 / A(e^jw)| in dB at `bins` frequencies from 0 to half the sample rate (bins >= 2).
void lpc_envelope_db(const int32_t* k_target, int bins, float* out);
std::vector<float> lpc_envelope_db(const int32_t* k_target, int bins);
