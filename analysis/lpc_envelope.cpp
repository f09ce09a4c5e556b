// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/lpc_envelope.h"

#include <cmath>
#include <complex>

void lpc_from_k(const int32_t* k_target, double* a) {
    double prev[11] = {1.0};
    for (int j = 0; j <= 10; j++) a[j] = j == 0 ? 1.0 : 0.0;
    // The lattice: u[i-1] = u[i] - k_i x[i], x[i+1] = x[i] + k_i u[i-1], x[1] = u[0], so
    // stage i turns A_{i-1}(z) into A_{i-1}(z) + k_i z^-i A_{i-1}(1/z).
    for (int i = 1; i <= 10; i++) {
        double k = k_target[i] / 512.0;
        for (int j = 0; j <= 10; j++) prev[j] = a[j];
        for (int j = 1; j < i; j++) a[j] = prev[j] + k * prev[i - j];
        a[i] = k;
    }
}

void lpc_envelope_db(const int32_t* k_target, int bins, float* out) {
    double a[11];
    lpc_from_k(k_target, a);
    for (int b = 0; b < bins; b++) {
        double w = 3.14159265358979323846 * b / (bins - 1);
        std::complex<double> sum = 0.0;
        for (int j = 0; j <= 10; j++) sum += a[j] * std::polar(1.0, -w * j);
        double power = std::norm(sum);
        out[b] = static_cast<float>(power > 1e-300 ? -10.0 * std::log10(power) : 300.0);
    }
}

std::vector<float> lpc_envelope_db(const int32_t* k_target, int bins) {
    std::vector<float> out(static_cast<size_t>(bins));
    lpc_envelope_db(k_target, bins, out.data());
    return out;
}
