// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/excitation_fit.h"

#include <algorithm>

#include "encoder/lpc_math.h"
#include "hardware/chip_raw_tables.h"
#include "hardware/talkie_tables.h"
#include "synth/chip_tables.h"

PulseInverse pulse_inverse(const double* pulse, int length) {
    double r[3] = {};
    for (int lag = 0; lag <= 2; lag++)
        for (int n = lag; n < length; n++) r[lag] += pulse[n] * pulse[n - lag];
    PulseInverse inverse;
    // A pulse without energy, an empty one included, leaves c at 1, 0, 0, so the input later
    // passes through unfiltered.
    if (!(r[0] > 0)) return inverse;
    // Raising lag 0 by 0.01 % acts as a noise floor 40 dB down, which keeps the recursion well
    // conditioned for a nearly predictable pulse.
    r[0] *= 1.0001;
    double a[LPC_ORDER + 1], k[LPC_ORDER + 1];
    levinson(r, 2, a, k);
    // The predictor estimates x[n] from the samples before it and the inverse subtracts that
    // estimate, hence the sign: a[1] = 0.9 gives c[1] = -0.9.
    inverse.c[1] = -a[1];
    inverse.c[2] = -a[2];
    return inverse;
}

std::vector<double> target_pulse(EncoderTarget target, ChipId chip, int pitch) {
    chip = target_chip(target, chip);
    std::vector<double> pulse;
    switch (target) {
        case EncoderTarget::chip: {
            // The pitch counter runs 0..P - 1 and the address stops at the last entry (0).
            const ChipRawTables& t = chip_raw_tables(chip);
            // The mask keeps the index within 0..63, and a table period of 0 still gives one
            // entry.
            const int period = std::max<int>(t.pitch[pitch & 63], 1);
            for (int n = 0; n < std::min(period, CHIP_CHIRP_ENTRIES); n++) pulse.push_back(t.chirp[n]);
            break;
        }
        case EncoderTarget::talkie: {
            // A table value of 40 gives 41 entries, 0..40, unless the chirp ends first.
            const int period = TALKIE_PITCH[pitch & 63] + 1;
            for (int n = 0; n < std::min(period, TALKIE_CHIRP_SIZE); n++) pulse.push_back(TALKIE_CHIRP[n]);
            break;
        }
        case EncoderTarget::brantholm: {
            // The synthesizer's counter runs 0..P over a table that is 0 after its end.
            const ChipTables& t = chip_tables(chip);
            // Cutting at the table's end loses nothing: the zeros after it would add nothing to
            // the pulse's autocorrelation.
            const int period = std::min(t.pitch[pitch & 63] + 1, CHIRP_SIZE);
            for (int n = 0; n < period; n++) pulse.push_back(t.chirp[n]);
            break;
        }
    }
    return pulse;
}

void window_reflection(const std::vector<float>& samples, double scale, int centre, const PulseInverse& inverse,
                       const std::vector<float>& window, double* k) {
    const int n = static_cast<int>(window.size());
    // One buffer per thread, its storage reused between calls; the loop below overwrites every
    // element.
    static thread_local std::vector<float> block;
    block.resize(window.size());
    const int size = static_cast<int>(samples.size());
    // On the target's scale, sample by sample: the input is not copied.
    auto at = [&](int i) { return i >= 0 && i < size ? samples[static_cast<size_t>(i)] * scale : 0.0; };
    // With 400 points centred on 1000 the window covers samples 800..1199.
    const int first = centre - n / 2;
    for (int i = 0; i < n; i++) {
        const int s = first + i;
        // The two samples before the window come from the input itself, so the filter has no
        // starting transient except at the recording's start.
        const double x = at(s) + inverse.c[1] * at(s - 1) + inverse.c[2] * at(s - 2);
        block[static_cast<size_t>(i)] = static_cast<float>(x) * window[static_cast<size_t>(i)];
    }
    double r[LPC_ORDER + 1], a[LPC_ORDER + 1];
    autocorrelate(block.data(), n, LPC_ORDER, r);
    r[0] *= 1.0001;
    levinson(r, LPC_ORDER, a, k);
}
