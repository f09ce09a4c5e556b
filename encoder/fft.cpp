#include "encoder/fft.h"

#include <cmath>
#include <utility>

void fft_in_place(std::vector<std::complex<double>>& x) {
    const size_t n = x.size();
    for (size_t i = 1, j = 0; i < n; i++) {
        size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (size_t len = 2; len <= n; len <<= 1) {
        const std::complex<double> step = std::polar(1.0, -2.0 * M_PI / static_cast<double>(len));
        for (size_t start = 0; start < n; start += len) {
            std::complex<double> w = 1.0;
            for (size_t k = 0; k < len / 2; k++) {
                std::complex<double> a = x[start + k], b = x[start + k + len / 2] * w;
                x[start + k] = a + b;
                x[start + k + len / 2] = a - b;
                w *= step;
            }
        }
    }
}

void power_spectrum(const double* x, int count, int n, double* power) {
    static thread_local std::vector<std::complex<double>> buffer;
    buffer.assign(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < count && i < n; i++) buffer[static_cast<size_t>(i)] = x[i];
    fft_in_place(buffer);
    for (int k = 0; k <= n / 2; k++) power[k] = std::norm(buffer[static_cast<size_t>(k)]);
}
