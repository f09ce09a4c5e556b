// SPDX-License-Identifier: GPL-3.0-or-later
// Where the chain clips and wraps as the editor's playback model plays it: kept in step
// with the chain, the chip and the model (the chip and talkie renders on a worker, the
// brantholm marks read from the sound view's analysis), and shown three ways: the view's
// clip strip and a tint over the waveform (amber: clips, red: wraps), a tint on the frame
// list's rows, and a status line under the window ("N trames saturent, M sifflent").
#pragma once

#include <QString>

#include "hardware/playback_model.h"

class QPainter;
class QRect;
class QWidget;
class SoundView;

// Starts following; everything goes with the window.
void model_marks_attach(QWidget* window, SoundView* view);
// The marks of frame `frame` of the chain shown; null when none are known for it.
const FrameMarks* model_marks_of(int frame);
// The status line's text for the marks shown (empty while no chain is open).
QString model_marks_status();
// "N trames saturent, M sifflent" with each word agreeing with its count; a clean message
// when both are 0.
QString marks_status_text(int clipping, int wrapping);
// Waits until the marks shown are those of the chain, chip and model now (tests, export).
void model_marks_settle();
// Tints list row `row` after the marks of its frame, under the row's own text.
void model_marks_paint_row(QPainter* painter, const QRect& rect, int row);
