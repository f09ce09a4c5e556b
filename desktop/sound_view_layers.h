// SPDX-License-Identifier: GPL-3.0-or-later
// The layers of the sound picture, each drawn over a rectangle from cached data.
#pragma once

#include <QPainter>
#include <QRect>
#include <QRgb>

#include "analysis/chain_analysis.h"

// A spectrogram over `r`: pixel column x shows the time first_s + x * seconds_per_px,
// rows run from max_hz at the top to 0 Hz at the bottom.
void draw_spectrogram(QPainter& p, const QRect& r, const Spectrogram& s, const SpectrogramLevels& levels,
                      double first_s, double seconds_per_px, double max_hz, const QRgb* palette);

// Minimum and maximum of the chain's samples per pixel column.
void draw_waveform(QPainter& p, const QRect& r, const ChainAnalysis& a, double first_sample, double samples_per_px);

// Per-pixel extremes over the frames a pixel column covers.
struct FrameSpan {
    int first, last;  // frames, inclusive; first > last: none
};
FrameSpan frames_in_column(const ChainAnalysis& a, double first_sample, double samples_per_px, int x);

void draw_energy_curve(QPainter& p, const QRect& r, const ChainAnalysis& a, double first_sample,
                       double samples_per_px);
void draw_pitch_curve(QPainter& p, const QRect& r, const ChainAnalysis& a, double first_sample, double samples_per_px,
                      double max_hz);
void draw_frame_kinds(QPainter& p, const QRect& kinds, const QRect& clips, const ChainAnalysis& a,
                      double first_sample, double samples_per_px);
