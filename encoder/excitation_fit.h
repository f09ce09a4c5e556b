// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a frame's filter to what the target's excitation leaves for it to do.
//
// The voiced excitation of the chip and of the player is a fixed chirp whose long-term
// spectrum is far from flat: the later chirp (tms5200, tms5220, the player) has every entry
// at or above 0, so its spectrum falls about 12 dB from 0 to 400 Hz and 25 dB by 3 kHz. A
// filter fitted to the input's envelope, as though the excitation were flat, then sounds
// that much too dark through the chirp. The voiced analysis for the chip and the player
// therefore fits the filter to the input whitened by the chirp's own spectrum: the input
// is first passed through the inverse of an order-2 all-pole model of one period of the
// excitation, so that chirp times filter follows the input's envelope. (The synthesizer's
// own chirp is nearly flat above 500 Hz; its filter is fitted to the input itself.)
#pragma once

#include <vector>

#include "chain/chip_variant.h"
#include "encoder/target_voice.h"

// The inverse filter 1 + c[1] z^-1 + c[2] z^-2 of a pulse's spectrum.
struct PulseInverse {
    double c[3] = {1.0, 0.0, 0.0};  // c[0] is always 1: the identity until fitted
};

// The order-2 inverse of `pulse[0..length-1]` (its autocorrelation's predictor); the
// identity for a silent pulse.
PulseInverse pulse_inverse(const double* pulse, int length);

// One period of the voiced excitation the target plays for pitch index `pitch` (1..63):
// the chirp entries its pitch counter reads, up to the period's end.
std::vector<double> target_pulse(EncoderTarget target, ChipId chip, int pitch);

// Reflection coefficients k[1..LPC_ORDER] (the lattice's sign) of the `window.size()`
// samples centred on `centre` of `samples` times `scale` (outside: 0), filtered by
// `inverse` and windowed by `window`.
void window_reflection(const std::vector<float>& samples, double scale, int centre, const PulseInverse& inverse,
                       const std::vector<float>& window, double* k);
