// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "analysis/lpc_envelope.h"

namespace {

// The lattice of the synthesizer in floating point, driven by one impulse.
std::vector<double> lattice_impulse_response(const int32_t* k_target, int n) {
    // Indices follow k: x[1] to x[10] hold the stage delays, x[11] only takes the write of stage
    // 10, and x[0] stays unused.
    double x[12] = {};
    std::vector<double> out;
    for (int s = 0; s < n; s++) {
        double u = s == 0 ? 1.0 : 0.0;
        // Going from stage 10 down lets stage i read x[i] as the previous sample left it, before
        // stage i - 1 overwrites it. Counting up would mix this sample's values into the delays.
        for (int i = 10; i >= 1; i--) {
            double k = k_target[i] / 512.0;
            u -= k * x[i];
            x[i + 1] = x[i] + k * u;
        }
        x[1] = u;
        out.push_back(u);
    }
    return out;
}

TEST(LpcEnvelope, IsTheFrequencyResponseOfTheLattice) {
    // Column 0 is filler, as stages count from 1. The all-zero row passes the impulse unchanged,
    // so its envelope must be flat at 0 dB.
    const int32_t cases[][11] = {
        {0, -400, 300, -100, 200, 0, -50, 100, -60, 30, 20},
        {0, -478, 307, -116, 172, -96, 56, 28, -16, 16, 0},
        {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k[1]);
        std::vector<double> h = lattice_impulse_response(k, 4096);
        const int bins = 65;
        std::vector<float> env = lpc_envelope_db(k, bins);
        for (int b = 0; b < bins; b++) {
            double w = M_PI * b / (bins - 1);
            std::complex<double> sum = 0.0;
            for (size_t t = 0; t < h.size(); t++) sum += h[t] * std::polar(1.0, -w * static_cast<double>(t));
            EXPECT_NEAR(env[static_cast<size_t>(b)], 20.0 * std::log10(std::abs(sum)), 0.05) << b;
        }
    }
}

TEST(LpcEnvelope, TwoPoleResonanceSitsAtItsFrequency) {
    // Poles at radius 0.9 and 1000 Hz of 8000: a2 = 0.81, a1 = -2 * 0.9 * cos(pi / 4).
    double a1 = -2 * 0.9 * std::cos(M_PI / 4);
    // A two-stage lattice has a2 = k2 and a1 = k1 * (1 + k2), hence the division by 1.81: k1 =
    // -1.2728 / 1.81 * 512 rounds to -360, and k2 = 414.72 to 415.
    int32_t k[11] = {0, static_cast<int32_t>(std::lround(512 * a1 / 1.81)), static_cast<int32_t>(std::lround(512 * 0.81))};
    std::vector<float> env = lpc_envelope_db(k, 129);  // 31.25 Hz apart
    size_t peak = 0;
    for (size_t b = 0; b < env.size(); b++)
        if (env[b] > env[peak]) peak = b;
    EXPECT_NEAR(static_cast<double>(peak) * 31.25, 1000.0, 62.5);
    double a[11];
    lpc_from_k(k, a);
    EXPECT_NEAR(a[1], a1, 0.01);
    EXPECT_NEAR(a[2], 0.81, 0.01);
}

}  // namespace
