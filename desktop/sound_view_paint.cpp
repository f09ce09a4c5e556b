// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/sound_view_paint.h"

#include <QFontMetrics>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "analysis/lpc_envelope.h"
#include "desktop/sound_view_colours.h"
#include "desktop/sound_view_layers.h"
#include "synth/frame_synth.h"

namespace {

// Draws a chain's analysis as stacked bands over one shared time axis, with an optional envelope
// panel at the side. sound_view_layout() divides the area into rectangles, and paint_sound_view()
// then fills them back to front: spectrograms, curves, frame grid, selection, cursor, axes.
// Horizontal placement follows from first_sample and samples_per_pixel in the state, through
// x_at_sample() and its inverse sample_at_x(), so mouse hits and drawing agree as long as both use
// the same area and flags. Nothing is kept between calls; the analysis has to be computed
// beforehand.
constexpr int LEFT_MARGIN = 46;
constexpr int RIGHT_MARGIN = 8;
constexpr int ENVELOPE_WIDTH = 130;
constexpr int TIME_AXIS_HEIGHT = 30;
const QColor BACKGROUND(0x20, 0x20, 0x28);
const QColor TEXT(0xc8, 0xc8, 0xd2);
const QColor GRID(0xff, 0xff, 0xff, 40);

// Half the sampling rate, the highest frequency the chain can hold. The compared recording is
// drawn up to this same limit, so both Hz axes read alike.
double max_hz(const ChainAnalysis& a) { return a.sound.rate / 2.0; }

// A French decimal: "1,25".
QString decimal(double value, int decimals) { return QString::number(value, 'f', decimals).replace('.', ','); }

// Takes the first step at least min_px wide, so `steps` must be ascending; the last one serves
// when none is wide enough. At 0.025 s per pixel and 70 pixels wanted, 1 s gives 40 pixels and is
// passed over, 2 s gives 80 and is taken.
double nice_step(double per_px, double min_px, const double* steps, int count) {
    for (int i = 0; i < count; i++)
        if (steps[i] / per_px >= min_px) return steps[i];
    return steps[count - 1];
}

void draw_time_axis(QPainter& p, const SoundViewLayout& l, const SoundViewState& v, const ChainAnalysis& a) {
    const QRect& r = l.time_axis;
    const double rate = a.sound.rate;
    const double seconds_per_px = v.samples_per_pixel / rate;
    static const double seconds[] = {0.001, 0.002, 0.005, 0.01, 0.02, 0.05, 0.1, 0.2, 0.5, 1, 2, 5, 10, 15, 30, 60, 120};
    double step = nice_step(seconds_per_px, 70, seconds, 17);
    // Just enough decimals to tell neighbouring labels apart: 0.5 needs one, 0.02 two, 0.005
    // three.
    int decimals = step >= 1 ? 0 : (step >= 0.1 ? 1 : (step >= 0.01 ? 2 : 3));
    double t0 = v.first_sample / rate;
    double t1 = t0 + l.plot.width() * seconds_per_px;
    p.setFont(QFont(p.font().family(), 7));
    // Starts at the first multiple of the step inside the view, so labels stay on round times
    // while scrolling: from 3.2 s with a step of 2 s, the first is 4 s.
    for (double t = std::ceil(t0 / step) * step; t <= t1; t += step) {
        double x = x_at_sample(l, v, t * rate);
        p.setPen(GRID);
        p.drawLine(QPointF(x, l.plot.top()), QPointF(x, r.top()));
        p.setPen(TEXT);
        p.drawLine(QPointF(x, r.top()), QPointF(x, r.top() + 4));
        p.drawText(QPointF(x + 2, r.top() + 12), decimal(t, decimals) + " s");
    }
    // Frame numbers as the list shows them (first frame 1).
    static const double frames[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
    // The same choice counted in frames. The smallest step is 1, so however close the zoom, a
    // frame number isn't repeated. Ticks fall on multiples counted from 0 and the label adds 1: a
    // step of 10 shows 1, 11, 21.
    double fstep = nice_step(v.samples_per_pixel / FRAME_SAMPLES, 70, frames, 15);
    double f0 = v.first_sample / FRAME_SAMPLES;
    double f1 = f0 + l.plot.width() * v.samples_per_pixel / FRAME_SAMPLES;
    p.setPen(QColor(0x90, 0x90, 0xa0));
    for (double f = std::ceil(f0 / fstep) * fstep; f <= f1 && f < static_cast<double>(a.sound.frames.size()); f += fstep) {
        double x = x_at_sample(l, v, f * FRAME_SAMPLES);
        p.drawLine(QPointF(x, r.top() + 15), QPointF(x, r.top() + 18));
        p.drawText(QPointF(x + 2, r.top() + 26), QString::number(static_cast<int64_t>(f) + 1));
    }
    p.drawText(QRect(0, r.top() + 16, LEFT_MARGIN - 4, 12), Qt::AlignRight, QStringLiteral("trame"));
}

void draw_hz_axis(QPainter& p, const QRect& r, double top_hz) {
    p.setFont(QFont(p.font().family(), 7));
    // A line for each kHz needs 22 pixels per kHz. 4000 Hz over 80 pixels gives 20, so the labels
    // go every 2 kHz.
    double step = r.height() / (top_hz / 1000.0) >= 22 ? 1000 : 2000;
    // The extra 1 Hz keeps rounding from dropping the label at the very top.
    for (double hz = 0; hz <= top_hz + 1; hz += step) {
        // 0 Hz lies on the bottom pixel row and top_hz on the top one, hence height - 1.
        double y = r.bottom() - hz / top_hz * (r.height() - 1);
        p.setPen(TEXT);
        p.drawLine(QPointF(r.left() - 5, y), QPointF(r.left() - 1, y));
        p.drawText(QRectF(0, y - 6, r.left() - 6, 12), Qt::AlignRight | Qt::AlignVCenter,
                   hz == 0 ? QStringLiteral("0 Hz") : QString::number(hz / 1000.0) + QStringLiteral(" k"));
    }
}

void draw_frame_grid(QPainter& p, const SoundViewLayout& l, const SoundViewState& v, const ChainAnalysis& a) {
    double px_per_frame = FRAME_SAMPLES / v.samples_per_pixel;
    // Below 12 pixels per frame the lines would crowd out the picture, so none are drawn.
    if (px_per_frame < 12) return;
    auto first = static_cast<int64_t>(std::max(0.0, std::floor(v.first_sample / FRAME_SAMPLES)));
    // May equal the number of frames: that line closes the last frame. The number drawn further
    // down is skipped for it, as no frame starts there.
    auto last = std::min<int64_t>(static_cast<int64_t>(a.sound.frames.size()),
                                  static_cast<int64_t>((v.first_sample + l.plot.width() * v.samples_per_pixel) / FRAME_SAMPLES) + 1);
    p.setFont(QFont(p.font().family(), 7));
    for (int64_t f = first; f <= last; f++) {
        double x = x_at_sample(l, v, static_cast<double>(f * FRAME_SAMPLES));
        if (x < l.plot.left() || x > l.plot.right()) continue;
        p.setPen(QColor(0xff, 0xff, 0xff, 55));
        p.drawLine(QPointF(x, l.kinds.top()), QPointF(x, l.spectrum.bottom()));
        if (px_per_frame >= 26 && f < static_cast<int64_t>(a.sound.frames.size())) {
            p.setPen(Qt::black);
            p.drawText(QRectF(x + 2, l.kinds.top(), px_per_frame - 3, l.kinds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                       QString::number(f + 1));
        }
    }
}

// Shows a single frame, the first of the selection; without a valid one a hint takes its place.
// Frequency runs upward as in the spectrogram beside it, level runs to the right.
void draw_envelope_panel(QPainter& p, const QRect& r, const SoundViewState& v, const ChainAnalysis& a) {
    p.fillRect(r, QColor(0x14, 0x14, 0x1a));
    p.setFont(QFont(p.font().family(), 7));
    int f = v.selection_first;
    if (f < 0 || f >= static_cast<int>(a.sound.frames.size())) {
        p.setPen(TEXT);
        p.drawText(r.adjusted(4, 4, -4, -4), Qt::AlignTop | Qt::AlignLeft | Qt::TextWordWrap,
                   QStringLiteral("Enveloppe LPC de la trame choisie"));
        return;
    }
    const FrameTrack& t = a.sound.frames[static_cast<size_t>(f)];
    const double top_hz = max_hz(a);
    // At least 1 dB, so that x_of() doesn't divide by zero when floor and ceiling meet.
    const float span = std::max(1.0f, v.db_ceiling - v.db_floor);
    // Levels outside the range stick to the panel's edges. With -90 to -10 dB, a level of -50
    // lands in the middle: 40 / 80 = 0.5.
    auto x_of = [&](double db) { return r.left() + std::clamp((db - v.db_floor) / span, 0.0, 1.0) * (r.width() - 1); };
    auto y_of = [&](double hz) { return r.bottom() - hz / top_hz * (r.height() - 1); };
    // The spectrum at the frame's middle, as measured.
    const Spectrogram& s = a.spectrogram;
    // Columns are s.hop samples apart, so the division finds the one at the frame's middle. A
    // frame beyond the last column gets no measured curve.
    int c = static_cast<int>((t.first_sample + FRAME_SAMPLES / 2) / s.hop);
    if (c >= 0 && c < s.columns) {
        QPainterPath measured;
        // bin_hz(1) serves as the spacing of the bins; the limit keeps the curve inside the
        // panel's frequency range.
        const int top_bin = std::min(s.bins - 1, static_cast<int>(top_hz / s.bin_hz(1)));
        for (int b = 0; b <= top_bin; b++) {
            QPointF pt(x_of(spectrum_cell_db(s.column(c)[b])), y_of(s.bin_hz(b)));
            b == 0 ? measured.moveTo(pt) : measured.lineTo(pt);
        }
        p.setPen(QPen(QColor(0xa0, 0xa0, 0xb0), 1.0));
        p.drawPath(measured);
    }
    // What the frame's coefficients ask for, placed so its peak meets the panel's top dB.
    if (t.kind != FrameKind::Silence && t.kind != FrameKind::Stop) {
        // One point per pixel row, and at least two because bins - 1 is a divisor below.
        const int bins = std::max(2, r.height());
        std::vector<float> env = lpc_envelope_db(t.k_target, bins);
        float peak = *std::max_element(env.begin(), env.end());
        QPainterPath curve;
        for (int b = 0; b < bins; b++) {
            // The shift makes the shape comparable with the measured curve, not the level. With a
            // ceiling of -10 dB, a point 20 dB under the peak is drawn at -30.
            QPointF pt(x_of(env[static_cast<size_t>(b)] - peak + v.db_ceiling), y_of(top_hz * b / (bins - 1)));
            b == 0 ? curve.moveTo(pt) : curve.lineTo(pt);
        }
        p.setPen(QPen(QColor(0xff, 0xe0, 0x60), 1.5));
        p.drawPath(curve);
    }
    p.setPen(TEXT);
    p.drawText(r.adjusted(4, 2, -2, 0), Qt::AlignTop | Qt::AlignLeft,
               QStringLiteral("trame %1\nenveloppe LPC").arg(f + 1));
}

}  // namespace

// Expects c.recording to be loaded. The hop is a 200th of a second, 220 samples at 44100 Hz, and
// at least 1 for tiny rates. The levels are built from the spectrogram, so they come second.
void analyse_compare(CompareAnalysis& c) {
    const Recording& r = c.recording;
    int hop = std::max(1, r.rate / 200);
    compute_spectrogram(r.samples.data(), static_cast<int64_t>(r.samples.size()), r.rate, hop, c.spectrogram);
    build_spectrogram_levels(c.spectrogram, c.spectrum);
}

// Shares out the height from top to bottom. For a plot 400 high, 16 go to the bands and 384
// remain: without a recording the waveform gets 92 and the spectrogram 292; with one, the
// recording takes 122, the waveform 62 and the spectrogram 200. The plot's width doesn't depend on
// `compare`, so adding a recording leaves the time scale alone.
SoundViewLayout sound_view_layout(const QRect& area, bool compare, bool envelope_panel) {
    SoundViewLayout l;
    int right = RIGHT_MARGIN + (envelope_panel ? ENVELOPE_WIDTH + 6 : 0);
    l.plot = QRect(area.left() + LEFT_MARGIN, area.top() + 4, std::max(1, area.width() - LEFT_MARGIN - right),
                   std::max(1, area.height() - 4 - TIME_AXIS_HEIGHT));
    int y = l.plot.top();
    int h = l.plot.height();
    int bands = 16;
    int rest = std::max(20, h - bands);
    int compare_h = compare ? rest * 32 / 100 : 0;
    int wave_h = (rest - compare_h) * 24 / 100;
    // Taken as the remainder, so pixels lost to integer division end up here and the bands leave
    // no gap.
    int spectrum_h = rest - compare_h - wave_h;
    if (compare) {
        l.compare = QRect(l.plot.left(), y, l.plot.width(), compare_h - 4);
        y += compare_h;
    }
    l.clips = QRect(l.plot.left(), y, l.plot.width(), 4);
    l.kinds = QRect(l.plot.left(), y + 4, l.plot.width(), 12);
    y += bands;
    l.wave = QRect(l.plot.left(), y, l.plot.width(), wave_h);
    y += wave_h;
    l.spectrum = QRect(l.plot.left(), y, l.plot.width(), std::max(1, spectrum_h));
    // QRect::right() is the last column inside the plot, so + 7 leaves the 6 free pixels reserved
    // in `right`.
    if (envelope_panel) l.envelope = QRect(l.plot.right() + 7, l.spectrum.top(), ENVELOPE_WIDTH, l.spectrum.height());
    l.time_axis = QRect(l.plot.left(), l.plot.bottom() + 1, l.plot.width(), TIME_AXIS_HEIGHT);
    return l;
}

// Exact inverse of x_at_sample(), apart from rounding. With the plot's left at 46, first_sample
// 1000 and 200 samples per pixel, x = 56 is sample 3000.
double sample_at_x(const SoundViewLayout& l, const SoundViewState& v, double x) {
    return v.first_sample + (x - l.plot.left()) * v.samples_per_pixel;
}

double x_at_sample(const SoundViewLayout& l, const SoundViewState& v, double sample) {
    return l.plot.left() + (sample - v.first_sample) / v.samples_per_pixel;
}

int frame_at_x(const SoundViewLayout& l, const SoundViewState& v, const ChainAnalysis& a, double x) {
    double s = sample_at_x(l, v, x);
    // Tested before the cast, which truncates toward zero and would turn a position just left of
    // the chain into frame 0.
    if (s < 0 || a.sound.frames.empty()) return -1;
    auto f = static_cast<int64_t>(s / FRAME_SAMPLES);
    return f < static_cast<int64_t>(a.sound.frames.size()) ? static_cast<int>(f) : -1;
}

SoundViewState fit_all(const QRect& area, const ChainAnalysis& a, bool compare, bool envelope_panel) {
    SoundViewState v;
    SoundViewLayout l = sound_view_layout(area, compare, envelope_panel);
    // An empty chain counts as one frame, which keeps samples_per_pixel above zero for the
    // divisions elsewhere.
    double total = std::max<double>(FRAME_SAMPLES, static_cast<double>(a.sound.samples.size()));
    v.first_sample = 0;
    v.samples_per_pixel = total / l.plot.width();
    v.envelope_panel = envelope_panel;
    return v;
}

void paint_sound_view(QPainter& p, const QRect& area, const ChainAnalysis& a, const CompareAnalysis* compare,
                      const SoundViewState& v) {
    SoundViewLayout l = sound_view_layout(area, compare != nullptr, v.envelope_panel);
    p.fillRect(area, BACKGROUND);
    const double rate = a.sound.rate;
    // The spectrograms are placed in seconds, not samples, because a recording may have another
    // rate than the chain; the same x is then the same time in both.
    const double first_s = v.first_sample / rate;
    const double seconds_per_px = v.samples_per_pixel / rate;
    QRgb palette[256];
    // One palette for both spectrograms, so equal colours mean equal dB.
    spectrum_palette(v.db_floor, v.db_ceiling, palette);

    if (compare) {
        draw_spectrogram(p, l.compare, compare->spectrogram, compare->spectrum, first_s, seconds_per_px, max_hz(a),
                         palette);
        draw_hz_axis(p, l.compare, max_hz(a));
        p.setPen(TEXT);
        p.setFont(QFont(p.font().family(), 8));
        p.drawText(l.compare.adjusted(4, 2, -4, 0), Qt::AlignTop | Qt::AlignLeft, compare->name);
    }
    p.fillRect(l.wave, QColor(0x12, 0x16, 0x1e));
    // Without frames the background, axes and labels are still drawn.
    if (!a.sound.frames.empty()) {
        draw_frame_kinds(p, l.kinds, l.clips, a, v.first_sample, v.samples_per_pixel);
        draw_waveform(p, l.wave, a, v.first_sample, v.samples_per_pixel);
        draw_energy_curve(p, l.wave, a, v.first_sample, v.samples_per_pixel);
        if (!a.spectrum.levels.empty())
            draw_spectrogram(p, l.spectrum, a.spectrogram, a.spectrum, first_s, seconds_per_px, max_hz(a), palette);
        // After the spectrogram, which would otherwise cover the curve; the grid follows for the
        // same reason.
        draw_pitch_curve(p, l.spectrum, a, v.first_sample, v.samples_per_pixel, max_hz(a));
        draw_frame_grid(p, l, v, a);
    }
    draw_hz_axis(p, l.spectrum, max_hz(a));
    p.setPen(TEXT);
    p.setFont(QFont(p.font().family(), 7));
    p.drawText(QRect(area.left(), l.wave.center().y() - 6, LEFT_MARGIN - 6, 12), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("énergie"));
    p.drawText(QRect(area.left(), l.kinds.top() - 1, LEFT_MARGIN - 6, l.kinds.height() + 2),
               Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("type"));

    // Selection and playback cursor, over everything on the time axis.
    const QRect span(l.plot.left(), l.plot.top(), l.plot.width(), l.spectrum.bottom() - l.plot.top() + 1);
    p.save();
    // Keeps a selection or cursor scrolled partly out of view from spilling into the margins.
    // restore() lifts the clip before the time axis is drawn below the span.
    p.setClipRect(span);
    if (v.selection_first >= 0) {
        // A selection_last below selection_first counts as a single frame.
        int last = std::max(v.selection_first, v.selection_last);
        double x0 = x_at_sample(l, v, static_cast<double>(v.selection_first) * FRAME_SAMPLES);
        // The last frame is included, so the edge is where the next one starts: frames 3 to 5 end
        // at the start of frame 6.
        double x1 = x_at_sample(l, v, static_cast<double>(last + 1) * FRAME_SAMPLES);
        // At least 2 pixels wide, so one frame stays visible when zoomed far out.
        QRectF sel(x0, span.top(), std::max(2.0, x1 - x0), span.height());
        p.fillRect(sel, QColor(0xff, 0xff, 0xff, 46));
        p.setPen(QPen(QColor(0xff, 0xff, 0xff, 200), 1.0));
        p.drawLine(QPointF(sel.left(), sel.top()), QPointF(sel.left(), sel.bottom()));
        p.drawLine(QPointF(sel.right(), sel.top()), QPointF(sel.right(), sel.bottom()));
    }
    if (v.cursor_sample >= 0) {
        double x = x_at_sample(l, v, static_cast<double>(v.cursor_sample));
        p.setPen(QPen(QColor(0xff, 0xf0, 0x20), 2.0));
        p.drawLine(QPointF(x, span.top()), QPointF(x, span.bottom()));
    }
    p.restore();

    draw_time_axis(p, l, v, a);
    if (v.envelope_panel) draw_envelope_panel(p, l.envelope, v, a);
}
