// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/sound_view_layers.h"

#include <QImage>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <vector>

#include "desktop/sound_view_colours.h"
#include "synth/frame_synth.h"

namespace {

constexpr QRgb SPECTRUM_OUTSIDE = 0x101014;

// Halves until less than 2 is left, as each level up joins two units: 5 per pixel gives 2.5, then
// 1.25, so level 2, whose cells cover 4.
int level_for(double per_px) {
    int level = 0;
    while (per_px >= 2.0) {
        per_px /= 2.0;
        level++;
    }
    return level;
}

}  // namespace

// Resolves each pixel column to a column of cells and each row to a bin beforehand, so the loop
// over the pixels only looks up the palette.
void draw_spectrogram(QPainter& p, const QRect& r, const Spectrogram& s, const SpectrogramLevels& levels,
                      double first_s, double seconds_per_px, double max_hz, const QRgb* palette) {
    if (r.width() <= 0 || r.height() <= 0) return;
    QImage image(r.size(), QImage::Format_RGB32);
    const int w = r.width(), h = r.height();
    // At 8000 Hz with a hop of 80, a pixel of 0.05 s spans 400 samples, or 5 columns.
    const double columns_per_px = seconds_per_px * s.rate / s.hop;
    // Without levels this is -1, and the whole rectangle gets the outside colour.
    const int level = std::min(level_for(columns_per_px), static_cast<int>(levels.levels.size()) - 1);
    std::vector<const uint8_t*> column(static_cast<size_t>(w), nullptr);
    if (level >= 0) {
        const std::vector<uint8_t>& cells = levels.levels[static_cast<size_t>(level)];
        const int count = levels.columns[static_cast<size_t>(level)];
        for (int x = 0; x < w; x++) {
            double t = first_s + x * seconds_per_px;
            // Rounded down and not towards zero, so that a time just before the start gives -1 and
            // is skipped instead of showing column 0.
            double c = std::floor(t * s.rate / s.hop);
            if (c < 0) continue;
            // The shift turns a column of the finest level into one of this level: column 23 at
            // level 2 is cell 5.
            auto at = static_cast<int64_t>(c) >> level;
            if (at >= count) continue;
            // The cells lie column after column, s.bins bytes each.
            column[static_cast<size_t>(x)] = cells.data() + static_cast<size_t>(at) * static_cast<size_t>(s.bins);
        }
    }
    std::vector<int> bin(static_cast<size_t>(h));
    const double hz_per_bin = static_cast<double>(s.rate) / s.window;
    for (int y = 0; y < h; y++) {
        // The top row is max_hz and the bottom row 0 Hz. The divisor is kept at 1 or more for a
        // rectangle one pixel high.
        double hz = max_hz * (h - 1 - y) / std::max(1, h - 1);
        int b = static_cast<int>(std::lround(hz / hz_per_bin));
        // Frequencies above the last bin are marked -1 and painted as outside.
        bin[static_cast<size_t>(y)] = b < s.bins ? b : -1;
    }
    for (int y = 0; y < h; y++) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        int b = bin[static_cast<size_t>(y)];
        for (int x = 0; x < w; x++) {
            const uint8_t* c = column[static_cast<size_t>(x)];
            line[x] = (c && b >= 0) ? palette[c[b]] : SPECTRUM_OUTSIDE;
        }
    }
    p.drawImage(r.topLeft(), image);
}

void draw_waveform(QPainter& p, const QRect& r, const ChainAnalysis& a, double first_sample, double samples_per_px) {
    const std::vector<uint8_t>& s = a.sound.samples;
    const auto count = static_cast<int64_t>(s.size());
    // At a height of 2 the scale below would be 0, and smaller heights would turn the wave upside
    // down.
    if (count == 0 || r.height() <= 2) return;
    const double mid = r.top() + r.height() / 2.0;
    // Pixels per sample step, one pixel short of each edge: a height of 130 gives 64 / 128 = 0.5.
    const double scale = (r.height() / 2.0 - 1) / 128.0;
    const double blocks_per_px = samples_per_px / WAVE_BLOCK;
    p.setPen(QColor(0x9c, 0xd0, 0xf0));
    for (int x = 0; x < r.width(); x++) {
        double s0 = first_sample + x * samples_per_px;
        double s1 = s0 + samples_per_px;
        if (s1 <= 0 || s0 >= static_cast<double>(count)) continue;
        // Starts with lo above hi, which still holds at the end if no sample was found.
        int lo = 255, hi = 0;
        if (blocks_per_px < 1.0) {
            // Within a block: the samples themselves, and the next one to join the line.
            auto i0 = static_cast<int64_t>(std::max(0.0, std::floor(s0)));
            auto i1 = std::min(count - 1, static_cast<int64_t>(std::ceil(s1)));
            for (int64_t i = i0; i <= i1; i++) {
                lo = std::min<int>(lo, s[static_cast<size_t>(i)]);
                hi = std::max<int>(hi, s[static_cast<size_t>(i)]);
            }
        } else {
            // Picks the level whose blocks are no wider than the column, so that few pairs are
            // read however far the view is zoomed out.
            int level = std::min(level_for(blocks_per_px), static_cast<int>(a.wave.levels.size()) - 1);
            const std::vector<uint8_t>& l = a.wave.levels[static_cast<size_t>(level)];
            auto span = static_cast<double>(int64_t{WAVE_BLOCK} << level);
            auto b0 = static_cast<int64_t>(std::max(0.0, s0) / span);
            // The column ends just before s1. With blocks of 256 samples, a column from 0 to 256
            // ends at sample 255 and so does not take in block 1.
            auto b1 = static_cast<int64_t>(std::max(0.0, s1 - 1) / span);
            b1 = std::min<int64_t>(b1, static_cast<int64_t>(l.size() / 2) - 1);
            for (int64_t b = b0; b <= b1; b++) {
                // Each block is stored as a pair, minimum then maximum.
                lo = std::min<int>(lo, l[static_cast<size_t>(2 * b)]);
                hi = std::max<int>(hi, l[static_cast<size_t>(2 * b + 1)]);
            }
        }
        if (lo > hi) continue;
        // y grows downwards, so the highest sample gives the upper end of the line.
        int y0 = static_cast<int>(std::lround(mid - (hi - 128) * scale));
        int y1 = static_cast<int>(std::lround(mid - (lo - 128) * scale));
        p.drawLine(r.left() + x, y0, r.left() + x, std::max(y0, y1));
    }
}

// Takes the column as reaching from s0 up to but not including s1: one from 2.5 to 4.0 frames
// gives frames 2 and 3. Past the end only f1 is held to the last frame, so first > last reports
// none.
FrameSpan frames_in_column(const ChainAnalysis& a, double first_sample, double samples_per_px, int x) {
    const auto n = static_cast<int64_t>(a.sound.frames.size());
    double s0 = first_sample + x * samples_per_px;
    double s1 = s0 + samples_per_px;
    auto f0 = static_cast<int64_t>(std::floor(s0 / FRAME_SAMPLES));
    auto f1 = static_cast<int64_t>(std::ceil(s1 / FRAME_SAMPLES)) - 1;
    f0 = std::max<int64_t>(f0, 0);
    f1 = std::min<int64_t>(f1, n - 1);
    if (f1 < f0 && f0 < n && samples_per_px < FRAME_SAMPLES) f1 = f0;
    return {static_cast<int>(f0), static_cast<int>(f1)};
}

void draw_energy_curve(QPainter& p, const QRect& r, const ChainAnalysis& a, double first_sample,
                       double samples_per_px) {
    QPainterPath path;
    bool open = false;
    for (int x = 0; x < r.width(); x++) {
        FrameSpan f = frames_in_column(a, first_sample, samples_per_px, x);
        // A column without frames breaks the curve, and the next one with frames starts a new
        // piece.
        if (f.first > f.last) {
            open = false;
            continue;
        }
        int e = 0;
        // The loudest frame in the column counts, so a short peak survives zooming out. The
        // remainder draws index 15 as 0, on the bottom line.
        for (int i = f.first; i <= f.last; i++) e = std::max(e, a.sound.frames[static_cast<size_t>(i)].energy_index % 15);
        // Index 14 ends one pixel below the top of the rectangle.
        double y = r.bottom() - e * (r.height() - 2) / 14.0;
        if (open) {
            path.lineTo(r.left() + x, y);
        } else {
            path.moveTo(r.left() + x, y);
            open = true;
        }
    }
    p.setPen(QPen(QColor(0xff, 0xa0, 0x40, 220), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void draw_pitch_curve(QPainter& p, const QRect& r, const ChainAnalysis& a, double first_sample, double samples_per_px,
                      double max_hz) {
    QPainterPath path;
    bool open = false;
    const auto n = static_cast<int64_t>(a.sound.frames.size());
    for (int x = 0; x < r.width(); x++) {
        double centre = first_sample + (x + 0.5) * samples_per_px;
        auto f = static_cast<int64_t>(std::floor(centre / FRAME_SAMPLES));
        // Takes the one frame under the column's centre, not an extreme over several. A pitch of
        // 0, or no frame there, breaks the line.
        float hz = (f >= 0 && f < n) ? a.sound.frames[static_cast<size_t>(f)].pitch_hz : 0.0f;
        if (hz <= 0.0f) {
            open = false;
            continue;
        }
        // With max_hz 400 and a height of 101, 100 Hz lies 25 pixels above the bottom.
        double y = r.bottom() - hz / max_hz * (r.height() - 1);
        if (open) {
            path.lineTo(r.left() + x + 0.5, y);
        } else {
            path.moveTo(r.left() + x + 0.5, y);
            open = true;
        }
    }
    p.setPen(QPen(QColor(0x40, 0xf0, 0xf0, 230), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
}

void draw_frame_kinds(QPainter& p, const QRect& kinds, const QRect& clips, const ChainAnalysis& a,
                      double first_sample, double samples_per_px) {
    const auto n = static_cast<int64_t>(a.sound.frames.size());
    QColor run;
    int run_start = 0;
    // Paints neighbouring columns of one colour as a single rectangle. An invalid colour stands
    // for columns outside the chain, which stay unpainted.
    auto flush = [&](int x_end) {
        if (run.isValid() && x_end > run_start)
            p.fillRect(QRect(kinds.left() + run_start, kinds.top(), x_end - run_start, kinds.height()), run);
    };
    for (int x = 0; x < kinds.width(); x++) {
        double centre = first_sample + (x + 0.5) * samples_per_px;
        auto f = static_cast<int64_t>(std::floor(centre / FRAME_SAMPLES));
        QColor c = (f >= 0 && f < n) ? frame_kind_colour(a.sound.frames[static_cast<size_t>(f)].kind) : QColor();
        if (c != run) {
            flush(x);
            run = c;
            run_start = x;
        }
        // Looks at all the frames of the column, unlike the kind above, so that one clipped frame
        // still shows when many share a pixel.
        FrameSpan span = frames_in_column(a, first_sample, samples_per_px, x);
        for (int i = span.first; i <= span.last; i++)
            if (a.sound.frames[static_cast<size_t>(i)].clipped_samples > 0) {
                p.fillRect(QRect(clips.left() + x, clips.top(), 1, clips.height()), QColor(0xff, 0x30, 0x30));
                break;
            }
    }
    // The loop paints a run only when the colour changes, so the last one is still waiting here.
    flush(kinds.width());
}
