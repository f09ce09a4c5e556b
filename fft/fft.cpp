// SPDX-License-Identifier: GPL-3.0-or-later
#include "fft/fft.h"

#include <fftw3.h>

#include <mutex>

namespace {

// Planning is not thread-safe in FFTW; executing a plan is.
std::mutex planner_lock;

}  // namespace

// The library's side of a transform, kept out of the header. The plan is bound to these two
// buffers, so they must live as long as it does.
struct RealFft::Plan {
    float* in = nullptr;
    fftwf_complex* out = nullptr;  // float[2] per bin: re, im
    fftwf_plan plan = nullptr;
};

RealFft::RealFft(int n) : m_n(n), m_plan(std::make_unique<Plan>()) {
    std::lock_guard<std::mutex> hold(planner_lock);
    m_plan->in = fftwf_alloc_real(static_cast<size_t>(n));
    m_plan->out = fftwf_alloc_complex(static_cast<size_t>(n / 2 + 1));
    for (int i = 0; i < n; i++) m_plan->in[i] = 0.0f;
    // FFTW_ESTIMATE picks a plan without timing trial runs, so construction is quick.
    m_plan->plan = fftwf_plan_dft_r2c_1d(n, m_plan->in, m_plan->out, FFTW_ESTIMATE);
    m_in = m_plan->in;
    m_out = reinterpret_cast<float*>(m_plan->out);
}

RealFft::~RealFft() {
    std::lock_guard<std::mutex> hold(planner_lock);
    // Destroying a plan also touches the shared planner, hence the lock here too.
    fftwf_destroy_plan(m_plan->plan);
    fftwf_free(m_plan->in);
    fftwf_free(m_plan->out);
}

void RealFft::run() { fftwf_execute(m_plan->plan); }

void power_spectrum(const double* x, int count, int n, double* power) {
    static thread_local std::unique_ptr<RealFft> fft;
    // One transform is kept per thread, so alternating between two sizes rebuilds it, under the
    // lock, at each change.
    if (!fft || fft->size() != n) fft = std::make_unique<RealFft>(n);
    float* in = fft->input();
    // The tail is zeroed every time because the buffer still holds the previous call's samples.
    for (int i = 0; i < n; i++) in[i] = i < count ? static_cast<float>(x[i]) : 0.0f;
    fft->run();
    for (int k = 0; k <= n / 2; k++) {
        const double r = fft->re(k), i = fft->im(k);
        power[k] = r * r + i * i;
    }
}
