// SPDX-License-Identifier: GPL-3.0-or-later
// Redrawing the sound view of a full 64 KB voiced chain at several zooms, from the cached
// analysis, into a window-sized image.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdlib>

#include "analysis/chain_analysis.h"
#include "bench/bench_chains.h"
#include "desktop/sound_view_paint.h"

namespace {

ChainAnalysis& full_chain() {
    static ChainAnalysis a = [] {
        ChainAnalysis x;
        make_voiced_chain(FULL_CHAIN_VOICED_FRAMES, ChipId::tms5220);
        analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, ANALYSIS_VOLUME, x.sound, ChipId::tms5220);
        analyse_derived(x);
        return x;
    }();
    return a;
}

// range(0): samples per pixel; 0 fits the whole chain.
void BM_RedrawView64K(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    static int argc = 1;
    static char name[] = "sound_view_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication app(argc, argv);
    ChainAnalysis& a = full_chain();
    QImage image(1400, 560, QImage::Format_RGB32);
    QRect area(0, 0, image.width(), image.height());
    SoundViewState v = fit_all(area, a, false, true);
    if (state.range(0) > 0) v.samples_per_pixel = static_cast<double>(state.range(0)) / 100.0;
    v.first_sample = static_cast<double>(a.sound.samples.size()) / 2;  // the middle of the chain
    if (state.range(0) == 0) v.first_sample = 0;
    v.selection_first = v.selection_last = static_cast<int>(a.sound.frames.size() / 2);
    v.cursor_sample = static_cast<int64_t>(a.sound.samples.size() / 2 + 1000);
    for (auto _ : state) {
        QPainter p(&image);
        paint_sound_view(p, area, a, nullptr, v);
    }
    state.counters["samples_per_px"] = v.samples_per_pixel;
}

}  // namespace

// Whole chain (about 1,700 samples per pixel), 20 frames on screen, 1 sample per pixel,
// 10 pixels per sample.
BENCHMARK(BM_RedrawView64K)->Arg(0)->Arg(300000)->Arg(100)->Arg(10)->Unit(benchmark::kMillisecond);
