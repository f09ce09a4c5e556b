// SPDX-License-Identifier: GPL-3.0-or-later
// The undo history: memory and time of 200 levels on a 64 KB chain, offscreen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "platform/wave_out.h"
#include "platform/window_services.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"

namespace {

HWND open_editor() {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    wave_out_select(WaveBackend::Headless);
    HWND dialog = CreateDialogIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
    KillTimer(dialog, TICK_TIMER);
    return dialog;
}

// A chain filling 64 KB with voiced frames only (the densest chain the editor makes), or
// one of 62 KB where one frame in ten is silent: raised by "Energie +1", those rows keep
// their "<>" columns, which no parse gives back, so every state stores them besides the
// bytes (and "Energie +1" still fits).
void load_chain(bool silence) {
    std::strcpy(chain_path, "/tmp/bench.lpc");
    int n = silence ? CHAIN_FRAME_BITS_MAX * 10 / 479 : CHAIN_FRAME_BITS_MAX / 50;
    for (int i = 0; i < n; i++) {
        lpc_frame = LpcFrame{};
        lpc_frame.energy = silence && i % 10 == 0 ? 0 : 1 + i % 13;
        lpc_frame.pitch = 1 + i % 63;
        for (int k = 1; k <= 10; k++) lpc_frame.k[k] = (i * 3 + k) % (K_MAX[k] + 1);
        frame_format_row(i);
    }
    frame_table.frame_count = n;
    chain_encode_all(ChipId::tms5220);
    chain_parse_all(ChipId::tms5220);
    list_refresh();
    document_reset(chain_path);
}

// 200 edits ("Energie +1" and "-1" in turn), then 200 undos.
void run(benchmark::State& state, bool silence) {
    HWND dialog = open_editor();
    size_t history = 0;
    int length = 0;
    for (auto _ : state) {
        state.PauseTiming();
        load_chain(silence);
        length = chain_buffer.chain_length;
        state.ResumeTiming();
        for (int i = 0; i < UNDO_LEVELS; i++) editor_command(i % 2 == 0 ? ID_ENERGY_UP : ID_ENERGY_DOWN);
        history = document_history_bytes();
        while (document_undo()) {
        }
    }
    state.counters["chain_bytes"] = length;
    state.counters["history_MB"] = static_cast<double>(history) / (1024.0 * 1024.0);
    state.counters["per_level_KB"] = static_cast<double>(history) / UNDO_LEVELS / 1024.0;
    state.counters["ms_per_step"] =
        benchmark::Counter(2.0 * UNDO_LEVELS, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    DestroyWindow(dialog);
}

void BM_Undo200LevelsVoiced64K(benchmark::State& state) { run(state, false); }
void BM_Undo200LevelsSilentRows62K(benchmark::State& state) { run(state, true); }

}  // namespace

BENCHMARK(BM_Undo200LevelsVoiced64K)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Undo200LevelsSilentRows62K)->Unit(benchmark::kMillisecond)->Iterations(1);
