// SPDX-License-Identifier: GPL-3.0-or-later
// Linear prediction: autocorrelation, Levinson-Durbin recursion, spectral envelopes.
//
// Reflection coefficients are returned in the chip's sign convention: the lattice
// u[i-1] = u[i] - k[i] x[i] of the synthesizer, so a first coefficient near -1 is a
// strongly low-pass envelope.
#pragma once

#include <vector>

inline constexpr int LPC_ORDER = 10;

// Hamming window of n points.
std::vector<float> hamming_window(int n);

// r[0..order] of `n` samples.
void autocorrelate(const float* x, int n, int order, double* r);

// Predictor a[1..order] (x[n] ~ sum a[j] x[n-j]) and reflection coefficients k[1..order]
// from r[0..order]; returns the prediction error energy. A silent input gives zeros.
double levinson(const double* r, int order, double* a, double* k);

// The envelope 10 log10(gain / |A(e^jw)|^2) at `bins` frequencies from 0 to half the rate.
void lpc_envelope_db(const double* a, int order, double gain, int bins, double* db);

// LPC envelope of a block of samples (windowed), as above.
void block_envelope_db(const float* x, int n, int bins, double* db);
