// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

#include "encoder/excitation_fit.h"

namespace {

// Power (dB) of `x` at `hz`, 8000 samples/s.
double power_db(const std::vector<double>& x, double hz) {
    std::complex<double> sum = 0;
    for (size_t n = 0; n < x.size(); n++) sum += x[n] * std::polar(1.0, -2.0 * M_PI * hz / 8000.0 * static_cast<double>(n));
    return 10.0 * std::log10(std::norm(sum) + 1e-30);
}

std::vector<double> filtered(const std::vector<double>& x, const PulseInverse& inverse) {
    std::vector<double> y(x.size() + 2, 0.0);
    for (size_t n = 0; n < y.size(); n++)
        for (int j = 0; j <= 2; j++)
            if (n >= static_cast<size_t>(j) && n - j < x.size()) y[n] += inverse.c[j] * x[n - j];
    return y;
}

}  // namespace

TEST(ExcitationFit, TheInverseOfAPulseUndoesItsSpectrum) {
    // A decaying pulse a^n is an order-1 all-pole pulse: its inverse is 1 - a z^-1.
    for (double a : {0.9, -0.5}) {
        SCOPED_TRACE(a);
        std::vector<double> pulse;
        for (int n = 0; n < 200; n++) pulse.push_back(std::pow(a, n));
        PulseInverse inverse = pulse_inverse(pulse.data(), static_cast<int>(pulse.size()));
        EXPECT_DOUBLE_EQ(inverse.c[0], 1.0);
        EXPECT_NEAR(inverse.c[1], -a, 0.01);
        EXPECT_NEAR(inverse.c[2], 0.0, 0.01);
    }
    // A silent pulse leaves the input as it is.
    std::vector<double> silent(21, 0.0);
    PulseInverse none = pulse_inverse(silent.data(), 21);
    EXPECT_EQ(none.c[1], 0.0);
    EXPECT_EQ(none.c[2], 0.0);

    // The chirp the chip and the player read (100 Hz) is far darker at 3 kHz than at 300 Hz;
    // through its inverse most of that tilt is gone.
    for (EncoderTarget target : {EncoderTarget::chip, EncoderTarget::talkie}) {
        SCOPED_TRACE(target_name(target));
        const std::vector<double> chirp = target_pulse(target, ChipId::tms5220, target == EncoderTarget::chip ? 45 : 44);
        ASSERT_GE(chirp.size(), 21u);
        const PulseInverse inverse = pulse_inverse(chirp.data(), static_cast<int>(chirp.size()));
        const std::vector<double> white = filtered(chirp, inverse);
        const double tilt = power_db(chirp, 3000) - power_db(chirp, 300);
        const double left = power_db(white, 3000) - power_db(white, 300);
        EXPECT_LT(tilt, -15.0);
        EXPECT_LT(std::fabs(left), 6.0);
    }
}
