// SPDX-License-Identifier: GPL-3.0-or-later
// Listing 65,536 frames in the editor's frame list, offscreen.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "audio/wave_ring.h"
#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "platform/wave_out.h"
#include "platform/window_services.h"
#include "editor/bh5220.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"

namespace {

// Times list_refresh together with two list box queries over a table filled to its row limit, with
// the dialog, the bytes and the parse set up once before the timed loop.
void BM_ListRefresh65536Frames(benchmark::State& state) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    wave_out_select(WaveBackend::Headless);
    HWND dialog = CreateDialogIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
    KillTimer(dialog, TICK_TIMER);
    std::strcpy(chain_path, "bench.lpc");
    // A zero nibble is a silent frame of 4 bits, so these bytes could hold 131,072 frames and the
    // parse ends at the row limit of 65,536 without meeting a stop code.
    std::memset(chain_buffer.bytes, 0, CHAIN_CAPACITY);
    chain_buffer.chain_length = CHAIN_CAPACITY;
    chain_parse_all(ChipId::tms5220);
    for (auto _ : state) {
        list_refresh();
        // The lines become rows of the view and the view lays them out.
        SendMessageA(list_box, LB_GETTOPINDEX, 0, 0);
        benchmark::DoNotOptimize(SendMessageA(list_box, LB_GETCOUNT, 0, 0));
    }
    state.counters["lines"] = static_cast<double>(SendMessageA(list_box, LB_GETCOUNT, 0, 0));
    DestroyWindow(dialog);
}

}  // namespace

BENCHMARK(BM_ListRefresh65536Frames)->Unit(benchmark::kMillisecond);
