// SPDX-License-Identifier: GPL-3.0-or-later
// Real-input discrete Fourier transforms, single precision (FFTW 3 behind this header; no
// other file includes it).
//
// Threads: a RealFft is used by one thread at a time; any number of them run at once on
// any threads. Making and destroying one takes a process-wide lock (the library's planner
// is shared), so keep one per size and thread rather than one per call.
#pragma once

#include <memory>

class RealFft {
  public:
    explicit RealFft(int n);  // n >= 2, even
    ~RealFft();
    RealFft(const RealFft&) = delete;
    RealFft& operator=(const RealFft&) = delete;

    int size() const { return m_n; }
    float* input() { return m_in; }  // n samples, kept between runs
    // Transforms input() into bins 0..n/2: bin b is re(b) + i im(b), unnormalised.
    void run();
    float re(int b) const { return m_out[2 * b]; }
    float im(int b) const { return m_out[2 * b + 1]; }
    float power(int b) const { return re(b) * re(b) + im(b) * im(b); }

  private:
    struct Plan;
    int m_n;
    std::unique_ptr<Plan> m_plan;
    float* m_in;   // the plan's input
    float* m_out;  // the plan's output: re, im of each bin in turn
};

// |X[k]|^2, k = 0..n/2, of the real samples x[0..count) zero-padded to n (even), through a
// transform kept per thread and size. Any thread.
void power_spectrum(const double* x, int count, int n, double* power);
