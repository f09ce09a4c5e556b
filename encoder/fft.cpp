/*
 * Turns a real frame into its power spectrum through KissFFT. power_spectrum takes the calling
 * thread's plan, fills its input buffer and sums the squares of each complex output bin, so
 * threads share neither buffers nor configuration.
 */
#include "encoder/fft.h"

#include <kiss_fftr.h>

#include <memory>
#include <vector>

namespace {

struct FreeConfig {
    void operator()(kiss_fftr_state* config) const { kiss_fftr_free(config); }
};

struct Plan {
    int n = 0;
    std::unique_ptr<kiss_fftr_state, FreeConfig> config;
    std::vector<kiss_fft_scalar> in;
    std::vector<kiss_fft_cpx> out;
};

// One plan per thread, remade when the size changes (callers use one size at a time).
Plan& plan_for(int n) {
    static thread_local Plan plan;
    // n starts at 0, so a thread's first call allocates too; reset frees the former configuration.
    if (plan.n != n) {
        plan.config.reset(kiss_fftr_alloc(n, 0, nullptr, nullptr));
        plan.n = n;
        plan.in.resize(static_cast<size_t>(n));
        // A real transform of n samples has n / 2 + 1 distinct bins: 129 for n = 256.
        plan.out.resize(static_cast<size_t>(n / 2 + 1));
    }
    return plan;
}

} // namespace

void power_spectrum(const double* x, int count, int n, double* power) {
    Plan& plan = plan_for(n);
    for (int i = 0; i < n; i++)
        plan.in[static_cast<size_t>(i)] = i < count ? static_cast<kiss_fft_scalar>(x[i]) : 0;
    kiss_fftr(plan.config.get(), plan.in.data(), plan.out.data());
    for (int k = 0; k <= n / 2; k++) {
        const kiss_fft_cpx& c = plan.out[static_cast<size_t>(k)];
        power[k] = static_cast<double>(c.r) * c.r + static_cast<double>(c.i) * c.i;
    }
}
