// Power spectra of real frames for the encoder and the intelligibility measure (KissFFT).
#pragma once

// |X[k]|^2, k = 0..n/2, of the real samples x[0..count) zero-padded to n (even).
void power_spectrum(const double* x, int count, int n, double* power);
