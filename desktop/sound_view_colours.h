// SPDX-License-Identifier: GPL-3.0-or-later
// Colours of the sound view: the perceptual "magma" map for spectrograms and one colour
// per frame kind.
#pragma once

#include <QColor>
#include <QRgb>

#include "analysis/chain_sound.h"

// t in [0, 1], dark to light.
QRgb magma(float t);
// 256 colours for spectrogram cells: cells at or below `db_floor` black end, at or above
// `db_ceiling` light end.
void spectrum_palette(float db_floor, float db_ceiling, QRgb* out);
QColor frame_kind_colour(FrameKind kind);
