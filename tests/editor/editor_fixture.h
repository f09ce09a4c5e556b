// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's dialog, opened as the program opens it, driven as a user drives it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "audio/wave_ring.h"
#include "chain/chain_codec.h"
#include "chain/chain_files.h"
#include "chain/frame_table.h"
#include "platform/cp1252.h"
#include "platform/wave_out.h"
#include "synth/frame_synth.h"
#include "synth/playback_driver.h"
#include "tests/platform/qt_driver.h"
#include "tests/support/lpc_frames.h"
#include "tests/support/temp_dir.h"
#include "editor/bh5220.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"

namespace fs = std::filesystem;

// Energy 9, pitch 40, k = 12 25 7 8 9 10 11 3 4 5, then the ending.
inline const std::string VOICED_CHAIN = "\xa9\x30\xd3\x23\xab\x9d\xfe";
// The list line for VOICED_CHAIN. Tests cut it by column: the energy starts at 8, the pitch at 20,
// and k1..k10 every 4 from 26, so k10 is at 62. The bar has two signs per energy step, 18 for
// energy 9.
inline const char* VOICED_LINE =
    " 001    09     _    40    12  25  07  08  09  10  11  03  04  05    |==================";

class Editor : public ::testing::Test {
  protected:
    HWND dlg = nullptr;
    TempDir temp;
    const fs::path& dir = temp.path;
    std::vector<uint8_t> played;  // what the headless device played

    void SetUp() override {
        // Recovery copies of in-place saves go to a folder of the test run's own.
        static TempDir state_home;
        ::setenv("XDG_STATE_HOME", state_home.path.c_str(), 1);
        played.clear();
        // The device keeps a pointer to this member, so TearDown must take it back before the
        // fixture is destroyed.
        wave_out_headless_capture(&played);
        wave_out_select(WaveBackend::Headless, HeadlessPace::Instant);
        ui_boxes().clear();
        ui_choosers().clear();
        volume_level = 2;
        // The state a fresh program starts with.
        list_selection = shown_selection = 0;
        frame_table.frame_count = 0;
        chain_buffer.chain_length = 0;
        chain_cursor = ChainCursor{};
        default_chain_folder();
        dlg = CreateDialogIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
        ui_activate(dlg);
        ui_wait(5);
    }

    void TearDown() override {
        // An answer left in the queue would be taken by a window of a later test, so it fails
        // here, in the test that queued it.
        EXPECT_EQ(ui_answers_pending(), 0) << "a modal window that was expected did not open";
        audio_reset();
        waveOutClose(wave_ring.device);
        // The ring outlives the test; clearing the handle keeps the next one from finding a closed
        // device.
        wave_ring.device = nullptr;
        wave_out_headless_capture(nullptr);
        playback_set_sink(nullptr);
        DestroyWindow(dlg);
    }

    std::string put(const std::string& name, const std::string& bytes) {
        fs::path p = dir / name;
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is returned.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    void browse(const std::string& path) {
        ui_answer_chooser(path);
        ui_click(dlg, ID_BROWSE);
    }

    // A load expected to show a box needs its ui_answer_box queued before this call.
    void load(const std::string& path) {
        browse(path);
        ui_click(dlg, ID_LOAD);
        ui_wait(5);
    }

    std::vector<std::string> lines() { return ui_list_lines(dlg, ID_FRAME_LIST); }

    // The lines the frame table's rows give: what the list shows once it is up to date.
    static std::vector<std::string> rows_lines() {
        std::vector<std::string> expected;
        char line[FRAME_ROW_SIZE + 64];
        for (int i = 0; i < frame_table.frame_count; i++) {
            frame_list_line(i, line);
            expected.push_back(line);
        }
        frame_end_line(line);
        expected.push_back(line);
        return expected;
    }

    std::string chain() {
        // The length is passed because a chain may hold zero bytes.
        return {reinterpret_cast<const char*>(chain_buffer.bytes), static_cast<size_t>(chain_buffer.chain_length)};
    }

    // The selection fields: number, energy, repeat, pitch, k1..k10.
    std::vector<std::string> fields() {
        std::vector<std::string> f = {ui_text(dlg, ID_FRAME_NUMBER), ui_text(dlg, ID_ENERGY),
                                      ui_text(dlg, ID_REPEAT), ui_text(dlg, ID_PITCH)};
        for (int i = 1; i <= 10; i++) f.push_back(ui_text(dlg, ID_K_BASE + i));
        return f;
    }

    void select(int line) {
        ui_select_line(dlg, ID_FRAME_LIST, line);
        ui_wait(5);
    }
};

// A chain of frames built through the encoder, as bytes; the editor's chain is left as
// it was.
inline std::string encoded(const std::vector<LpcFrame>& frames) {
    // Static copies of the globals the encoder works in, so a test can build expected bytes while
    // a chain is loaded. Calls must not overlap.
    static FrameTable table;
    static ChainBuffer buffer;
    static char path[CHAIN_PATH_SIZE];
    table = frame_table;
    buffer = chain_buffer;
    std::memcpy(path, chain_path, sizeof path);
    ChainCursor cursor = chain_cursor;
    std::strcpy(chain_path, "fixture");
    set_rows(frames);
    chain_encode_all(ChipId::tms5220);
    // Copied out before the buffer gets its old content back on the next lines.
    std::string bytes(reinterpret_cast<const char*>(chain_buffer.bytes), static_cast<size_t>(chain_buffer.chain_length));
    frame_table = table;
    chain_buffer = buffer;
    std::memcpy(chain_path, path, sizeof path);
    chain_cursor = cursor;
    return bytes;
}
