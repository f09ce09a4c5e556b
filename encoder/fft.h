// A small radix-2 FFT for the encoder's spectra and the intelligibility measure.
#pragma once

#include <complex>
#include <vector>

// In-place transform of x (its size a power of two).
void fft_in_place(std::vector<std::complex<double>>& x);

// |X[k]|^2, k = 0..n/2, of the real samples x[0..count) zero-padded to n (a power of two).
void power_spectrum(const double* x, int count, int n, double* power);
