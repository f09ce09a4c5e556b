// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "fft/fft.h"

namespace {

// Checks the real FFT's power spectrum against tones of known height, then checks that transforms
// run on six threads at once match those computed beforehand on one. Both tests use this signal: a
// unit cosine of 8 whole cycles in n samples, shifted by phase, plus a quarter-height sine of 21.
// Whole cycles keep each tone in its own bin when all n samples are transformed.
std::vector<double> tones(int n, double phase) {
    std::vector<double> x(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        x[static_cast<size_t>(i)] = std::cos(2 * M_PI * 8 * i / n + phase) + 0.25 * std::sin(2 * M_PI * 21 * i / n);
    return x;
}

}  // namespace

TEST(RealFft, TonesLandInTheirBinsAtEverySize) {
    for (int n : {256, 320, 512}) {
        std::vector<double> x = tones(n, 0.3);
        std::vector<double> power(static_cast<size_t>(n / 2 + 1));
        power_spectrum(x.data(), n, n, power.data());
        // A unit cosine over n samples is n/2 at its bin: power n^2/4.
        EXPECT_NEAR(power[8], n * n / 4.0, n * n * 1e-4) << n;
        // The sine's height of 0.25 gives n/8 at its bin, so power n^2/64: 1024 for n = 256.
        EXPECT_NEAR(power[21], n * n / 64.0, n * n * 1e-4) << n;
        for (int b = 0; b <= n / 2; b++) {
            if (b == 8 || b == 21) continue;
            EXPECT_LT(power[static_cast<size_t>(b)], 1e-3 * n) << n << " bin " << b;
        }
    }
}

TEST(RealFft, TransformsOnManyThreadsAtOnceGiveWhatOneGivesAlone) {
    const int n = 256;
    std::vector<std::vector<double>> inputs, alone;
    for (int t = 0; t < 6; t++) {
        inputs.push_back(tones(n, t * 0.7));
        alone.emplace_back(static_cast<size_t>(n / 2 + 1));
        power_spectrum(inputs.back().data(), 200, n, alone.back().data());
    }
    std::vector<std::vector<double>> beside(6, std::vector<double>(static_cast<size_t>(n / 2 + 1)));
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; t++)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; round++) {
                RealFft own(t % 2 ? 320 : 256);  // made and destroyed beside the others
                own.run();
                power_spectrum(inputs[static_cast<size_t>(t)].data(), 200, n, beside[static_cast<size_t>(t)].data());
            }
        });
    for (std::thread& th : threads) th.join();
    // Exact equality, with no tolerance; the joins above must come first, as the threads write
    // into beside.
    EXPECT_EQ(beside, alone);
}
