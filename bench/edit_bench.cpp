// SPDX-License-Identifier: GPL-3.0-or-later
// What an edit leaves on the window thread: Énergie - on a 65,536-byte chain in the
// editor's window, offscreen, with the desktop around it and the sound view attached.
// Timed: the command (history step, rows, encode, the list rebuilt, the announcement and
// its listeners) and the sound view's next step, which hands the analysis to its worker.
// Not timed: waiting for the worker and showing its result. The counters split an edit
// into the command (command_ms) and the sound view's step (view_step_ms).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QSettings>

#include <chrono>
#include <cstdlib>

#include "audio/wave_ring.h"
#include "bench/bench_chains.h"
#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "desktop/desktop.h"
#include "desktop/settings.h"
#include "desktop/sound_view_editor.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"
#include "platform/wave_out.h"
#include "platform/window_services.h"

namespace {

// The window with a full chain of voiced frames open, line 100 selected.
HWND open_full_chain(bool desktop) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    wave_out_select(WaveBackend::Headless);
    if (desktop) {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStringLiteral("/tmp/brantholm-edit-bench"));
        desktop_install();
    }
    HWND dialog = CreateDialogIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
    if (desktop) desktop_settings().clear();
    make_voiced_chain(FULL_CHAIN_VOICED_FRAMES, ChipId::tms5220);
    chain_parse_all(ChipId::tms5220);
    list_refresh();
    document_reset("bench.lpc");
    SendMessageA(list_box, LB_SETCURSEL, 100, 0);
    selection_sync();
    sound_view_settle();
    return dialog;
}

void edit(benchmark::State& state, bool desktop) {
    HWND dialog = open_full_chain(desktop);
    int d = -1;
    double command_ms = 0, view_ms = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        // Down then up: the energies stay inside their range.
        editor_command(d < 0 ? ID_ENERGY_DOWN : ID_ENERGY_UP);
        auto t1 = std::chrono::steady_clock::now();
        sound_view_follow();
        auto t2 = std::chrono::steady_clock::now();
        state.PauseTiming();
        command_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
        view_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
        d = -d;
        sound_view_settle();
        state.ResumeTiming();
    }
    // The command (with its listeners) and the sound view's step, each per edit.
    state.counters["command_ms"] = command_ms / static_cast<double>(state.iterations());
    state.counters["view_step_ms"] = view_ms / static_cast<double>(state.iterations());
    state.counters["bytes"] = chain_buffer.chain_length;
    state.counters["frames"] = frame_table.frame_count;
    DestroyWindow(dialog);
}

// The share of the list: its lines rebuilt from the rows, as every edit does.
void BM_ListRebuildFullChain(benchmark::State& state) {
    HWND dialog = open_full_chain(false);
    for (auto _ : state) {
        list_refresh();
        SendMessageA(list_box, LB_SETCURSEL, 100, 0);
        selection_sync();
    }
    DestroyWindow(dialog);
}

// Modifier on one frame of the full chain (line 100, k1 up and down by one), with the
// desktop and the sound view: the command, the list brought up to date and the view's step.
void BM_ModifyOneFrameFullChain(benchmark::State& state) {
    HWND dialog = open_full_chain(true);
    int d = 1;
    double command_ms = 0, view_ms = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        editor_command(d > 0 ? ID_FIELD_UP + 3 : ID_FIELD_DOWN + 3);
        editor_command(ID_MODIFY);
        selection_sync();
        auto t1 = std::chrono::steady_clock::now();
        sound_view_follow();
        auto t2 = std::chrono::steady_clock::now();
        state.PauseTiming();
        command_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
        view_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
        d = -d;
        sound_view_settle();
        state.ResumeTiming();
    }
    state.counters["command_ms"] = command_ms / static_cast<double>(state.iterations());
    state.counters["view_step_ms"] = view_ms / static_cast<double>(state.iterations());
    state.counters["frames"] = frame_table.frame_count;
    DestroyWindow(dialog);
}

void BM_EditFullChainEditorAlone(benchmark::State& state) {
    edit(state, false);
}
void BM_EditFullChainWithSoundView(benchmark::State& state) {
    edit(state, true);
}

} // namespace

BENCHMARK(BM_ListRebuildFullChain)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_ModifyOneFrameFullChain)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_EditFullChainEditorAlone)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_EditFullChainWithSoundView)->Unit(benchmark::kMillisecond)->Iterations(40);
