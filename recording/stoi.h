// SPDX-License-Identifier: GPL-3.0-or-later
// Short-time objective intelligibility: how well the band envelopes of a processed
// signal follow those of the clean one, 0..1 (1: the same envelopes). Computed as
// Taal, Hendriks, Heusdens and Jensen define it (IEEE TASLP 19(7), 2011): both signals at
// 10 kHz, silent frames of the clean signal (40 dB below its loudest) dropped from both,
// 256-sample Hann frames with 50 % overlap in a 512-point FFT, 15 one-third-octave bands
// from 150 Hz, 384 ms segments (30 frames) compared by correlation after the processed
// envelope is scaled to the clean one and limited at a signal-to-distortion ratio of -15 dB.
#pragma once

#include <vector>

// The score of `processed` against `clean`, both at `rate` samples/s and aligned; the
// longer one is cut to the shorter. 0 when fewer than 30 frames of speech remain.
double stoi(const std::vector<float>& clean, const std::vector<float>& processed, int rate);
