// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/lpc_math.h"

#include <cmath>
#include <complex>

// Symmetric, falling to 0.08 at both ends; the division by n - 1 needs n of at least 2.
std::vector<float> hamming_window(int n) {
    std::vector<float> w(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        w[static_cast<size_t>(i)] = static_cast<float>(0.54 - 0.46 * std::cos(2.0 * M_PI * i / (n - 1)));
    return w;
}

void autocorrelate(const float* x, int n, int order, double* r) {
    for (int lag = 0; lag <= order; lag++) {
        // Four running sums: the additions no longer wait on each other.
        double sum[4] = {0, 0, 0, 0};
        // Starting at lag keeps x[i - lag] inside the block. With n = 200 and lag 3, 196 products
        // go in fours and the last one to sum[0]; a lag of n or more gives 0.
        int i = lag;
        for (; i + 3 < n; i += 4)
            for (int j = 0; j < 4; j++) sum[j] += static_cast<double>(x[i + j]) * x[i + j - lag];
        for (; i < n; i++) sum[0] += static_cast<double>(x[i]) * x[i - lag];
        r[lag] = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    }
}

// order may not exceed LPC_ORDER, the size of tmp. a[0] stays 0: the leading 1 of A is supplied by
// lpc_envelope_db.
double levinson(const double* r, int order, double* a, double* k) {
    for (int i = 0; i <= order; i++) {
        a[i] = 0;
        k[i] = 0;
    }
    double error = r[0];
    if (error <= 0) return 0;
    double tmp[LPC_ORDER + 1];
    for (int i = 1; i <= order; i++) {
        double acc = r[i];
        for (int j = 1; j < i; j++) acc -= a[j] * r[i - j];
        double ki = acc / error;
        // Holding |ki| below 1 keeps the error positive, so the next order can divide by it.
        if (ki >= 1.0) ki = 0.9999;
        if (ki <= -1.0) ki = -0.9999;
        // Entries j and i - j each need the other's old value (1 and 2 when i = 3), hence the copy
        // through tmp.
        for (int j = 1; j < i; j++) tmp[j] = a[j] - ki * a[i - j];
        for (int j = 1; j < i; j++) a[j] = tmp[j];
        a[i] = ki;
        // The chip's lattice subtracts k x: its k is the negative of this one.
        k[i] = -ki;
        error *= 1.0 - ki * ki;
    }
    return error;
}

void lpc_envelope_db(const double* a, int order, double gain, int bins, double* db) {
    for (int b = 0; b < bins; b++) {
        // The first bin is 0 and the last is half the rate, so bins must be at least 2.
        double w = M_PI * b / (bins - 1);
        std::complex<double> A = 1.0;
        for (int j = 1; j <= order; j++) A -= a[j] * std::polar(1.0, -w * j);
        double power = gain / std::max(std::norm(A), 1e-30);
        db[b] = 10.0 * std::log10(std::max(power, 1e-30));
    }
}

void block_envelope_db(const float* x, int n, int bins, double* db) {
    static thread_local std::vector<float> window, buffer;
    // Each thread keeps its window and rebuilds it only when the block size changes.
    if (static_cast<int>(window.size()) != n) window = hamming_window(n);
    buffer.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) buffer[static_cast<size_t>(i)] = x[i] * window[static_cast<size_t>(i)];
    double r[LPC_ORDER + 1], a[LPC_ORDER + 1], k[LPC_ORDER + 1];
    autocorrelate(buffer.data(), n, LPC_ORDER, r);
    r[0] *= 1.0001;  // a little white noise keeps the recursion well conditioned
    double error = levinson(r, LPC_ORDER, a, k);
    // Dividing by n makes the level independent of the block's length. For silence the error and
    // predictor are zero, and the 1e-12 gives a flat -120 dB.
    lpc_envelope_db(a, LPC_ORDER, error / n + 1e-12, bins, db);
}
