// SPDX-License-Identifier: GPL-3.0-or-later
// Where the chain clips and wraps as the editor's playback model plays it: kept in step
// with the chain, the chip and the model (each model's render on a worker, as check and
// Adoucir judge the chain), and shown three ways: the view's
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
// The model's frame marks to look at again now (the model changed).
void model_marks_follow();
// A word on the status line, before the marks' count, until the document changes again.
void model_marks_note(const QString& text);
// Why frame `frame` is marked, as its row's tooltip says it: "sature : 161 échantillons,
// dépassement 10,6×" (the peak over the model's full scale, when known) and/or "siffle :
// l'accumulateur déborde"; empty when it is not marked.
QString model_marks_reason(int frame);
QString marks_reason(const FrameMarks& marks, int32_t full_scale);
// The next marked frame after `from` (step +1) or before it (step -1); -1 when none.
int model_marks_next(int from, int step);
// Waits until the marks shown are those of the chain, chip and model now (tests, export).
void model_marks_settle();
// Tints list row `row` after the marks of its frame, under the row's own text.
void model_marks_paint_row(QPainter* painter, const QRect& rect, int row);
