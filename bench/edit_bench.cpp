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
#include <functional>

#include "audio/wave_ring.h"
#include "bench/bench_chains.h"
#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "desktop/desktop.h"
#include "desktop/model_marks.h"
#include "desktop/settings.h"
#include "desktop/sound_view_editor.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"
#include "editor/model_playback.h"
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

// One command on the full chain with the desktop, the sound view and the marks of the
// model `state.range(0)` (0 the synthesizer, 1 the chip): timed, the command with the
// list brought up to date and the view's step, as above; `undo` puts the chain back,
// untimed. settled_ms: from the end of the command until the view and the marks show
// the chain as it now stands (their workers included).
void command_with_marks(benchmark::State& state, int line, const std::function<void()>& command,
                        const std::function<void()>& undo, const std::function<void()>& prepare = {}) {
    HWND dialog = open_full_chain(true);
    if (prepare) prepare();
    set_editor_model(state.range(0) == 0 ? PlaybackModel::brantholm : PlaybackModel::chip);
    model_marks_settle();
    double command_ms = 0, view_ms = 0, settled_ms = 0;
    for (auto _ : state) {
        SendMessageA(list_box, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
        selection_sync();
        auto t0 = std::chrono::steady_clock::now();
        command();
        selection_sync();
        auto t1 = std::chrono::steady_clock::now();
        sound_view_follow();
        auto t2 = std::chrono::steady_clock::now();
        state.PauseTiming();
        model_marks_settle();
        auto t3 = std::chrono::steady_clock::now();
        command_ms += std::chrono::duration<double, std::milli>(t1 - t0).count();
        view_ms += std::chrono::duration<double, std::milli>(t2 - t1).count();
        settled_ms += std::chrono::duration<double, std::milli>(t3 - t1).count();
        undo();
        model_marks_settle();
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["command_ms"] = command_ms / n;
    state.counters["view_step_ms"] = view_ms / n;
    state.counters["settled_ms"] = settled_ms / n;
    state.counters["frames"] = frame_table.frame_count;
    state.SetLabel(state.range(0) == 0 ? "brantholm" : "chip");
    set_editor_model(PlaybackModel::brantholm);
    DestroyWindow(dialog);
}

// Modifier on line 100 (k1 one step on; back, untimed).
void BM_ModifyWithMarks(benchmark::State& state) {
    command_with_marks(
        state, 100,
        [] {
            editor_command(ID_FIELD_UP + 3);
            editor_command(ID_MODIFY);
        },
        [] {
            editor_command(ID_FIELD_DOWN + 3);
            editor_command(ID_MODIFY);
        });
}

// Supprimer on line 100; Dupliquer on line 99 puts the frame back.
void BM_DeleteWithMarks(benchmark::State& state) {
    command_with_marks(
        state, 100, [] { editor_command(ID_DELETE); },
        [] {
            SendMessageA(list_box, LB_SETCURSEL, 99, 0);
            selection_sync();
            editor_command(ID_DUPLICATE);
        });
}

// Dupliquer on line 100 (the chain two frames short of full, so that it fits); Supprimer
// on line 101 takes the copy away.
void BM_DuplicateWithMarks(benchmark::State& state) {
    command_with_marks(
        state, 100, [] { editor_command(ID_DUPLICATE); },
        [] {
            SendMessageA(list_box, LB_SETCURSEL, 101, 0);
            selection_sync();
            editor_command(ID_DELETE);
        },
        [] {
            for (int i = 0; i < 2; i++) {
                SendMessageA(list_box, LB_SETCURSEL, 5000, 0);
                selection_sync();
                editor_command(ID_DELETE);
            }
        });
}

// Énergie - on every frame; Énergie + puts them back.
void BM_EnergyWithMarks(benchmark::State& state) {
    command_with_marks(
        state, 100, [] { editor_command(ID_ENERGY_DOWN); }, [] { editor_command(ID_ENERGY_UP); });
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
BENCHMARK(BM_ModifyWithMarks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_DeleteWithMarks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_DuplicateWithMarks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_EnergyWithMarks)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_EditFullChainEditorAlone)->Unit(benchmark::kMillisecond)->Iterations(40);
BENCHMARK(BM_EditFullChainWithSoundView)->Unit(benchmark::kMillisecond)->Iterations(40);
