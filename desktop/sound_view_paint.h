// SPDX-License-Identifier: GPL-3.0-or-later
// The picture of a chain's sound, drawn with Qt's painter from what the analysis cached:
// one piece of drawing for the editor's view and for the command line's image export.
//
//   [ recording's spectrogram, on its own time axis ]   (when comparing)
//   [ frame kinds band, clipped frames marked above  ]
//   [ waveform, energy curve                         ]
//   [ spectrogram, pitch curve on the Hz axis        ]  [ selected frame: envelope ]
//   [ time axis: seconds, frame numbers              ]
#pragma once

#include <QPainter>
#include <QRect>
#include <QString>
#include <cstdint>

#include "analysis/chain_analysis.h"
#include "recording/recording.h"

// A recording to compare with, analysed at its own rate.
struct CompareAnalysis {
    QString name;
    Recording recording;
    Spectrogram spectrogram;
    SpectrogramLevels spectrum;
};
// The recording's spectrogram: 32 ms windows every 5 ms of its own rate.
void analyse_compare(CompareAnalysis& c);

struct SoundViewState {
    double first_sample = 0.0;       // chain sample at the plot's left edge
    double samples_per_pixel = 200.0;
    float db_floor = -90.0f;
    float db_ceiling = -10.0f;
    int selection_first = -1;  // frames, inclusive; -1 none
    int selection_last = -1;
    int64_t cursor_sample = -1;  // playback cursor; -1 none
    bool envelope_panel = true;  // the selected frame's LPC envelope beside the spectrogram
};

struct SoundViewLayout {
    QRect plot;      // everything on the time axis
    QRect compare;   // empty without a recording
    QRect clips;
    QRect kinds;
    QRect wave;
    QRect spectrum;
    QRect envelope;  // empty when not shown
    QRect time_axis;
};

SoundViewLayout sound_view_layout(const QRect& area, bool compare, bool envelope_panel);

// Time mapping of a view: chain samples to plot x and back.
double sample_at_x(const SoundViewLayout& l, const SoundViewState& v, double x);
double x_at_sample(const SoundViewLayout& l, const SoundViewState& v, double sample);
// The frame drawn at plot x, or -1 outside the chain.
int frame_at_x(const SoundViewLayout& l, const SoundViewState& v, const ChainAnalysis& a, double x);

// The state that shows the whole chain in `area`.
SoundViewState fit_all(const QRect& area, const ChainAnalysis& a, bool compare, bool envelope_panel);

void paint_sound_view(QPainter& p, const QRect& area, const ChainAnalysis& a, const CompareAnalysis* compare,
                      const SoundViewState& v);
