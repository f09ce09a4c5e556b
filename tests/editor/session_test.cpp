// SPDX-License-Identifier: GPL-3.0-or-later
// A whole session as a user runs it: load a real chain, edit it, listen to it on the
// sound device (SDL's disk driver), save it.
#include <cstdlib>

#include <sys/wait.h>

#include "tests/editor/editor_fixture.h"

namespace {

// The frame rows behind the list's lines: each line less its energy bar.
std::string encode_rows_of(const std::vector<std::string>& lines) {
    std::vector<std::string> rows(lines.begin(), lines.end() - 1);
    static FrameTable saved;
    saved = frame_table;
    for (size_t i = 0; i < rows.size(); i++) {
        std::string row = rows[i].substr(0, rows[i].find("    |"));
        std::snprintf(frame_table.rows[i].text, FRAME_ROW_SIZE, "%s", row.c_str());
    }
    frame_table.frame_count = static_cast<int32_t>(rows.size());
    chain_encode_all(ChipId::tms5220);
    std::string bytes(reinterpret_cast<const char*>(chain_buffer.bytes), static_cast<size_t>(chain_buffer.chain_length));
    frame_table = saved;
    return bytes;
}

}  // namespace

class Session : public Editor {
  protected:
    fs::path disk_file;
    void SetUp() override {
        if (std::string(std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "") != "disk")
            GTEST_SKIP() << "needs SDL's disk driver";
        Editor::SetUp();
        disk_file = dir / "device.raw";
        setenv("SDL_DISKAUDIOFILE", disk_file.c_str(), 1);
        wave_out_select(WaveBackend::Sdl);
    }
};

TEST_F(Session, LoadEditPlaySave) {
    fs::path real = fs::path(BRANTHOLM_REALDATA) / "ti99" / "spt_HELLO.lpc";
    std::string original = fs::exists(real) ? slurp(real)
                                            : encoded({make_frame(5, 0, 30, {10, 20, 5, 6, 7, 8, 9, 2, 3, 4}),
                                                       make_frame(7, 1, 31), make_frame(4, 0, 0, {3, 4, 5, 6}),
                                                       make_frame(9, 0, 33, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5})});
    std::string path = put("hello copy é.lpc", original);
    load(path);
    int frames = frame_table.frame_count;
    ASSERT_GE(frames, 4);

    // Select frame 3 and raise its k1; Modify.
    select(2);
    std::string k1 = ui_text(dlg, ID_K_BASE + 1);
    ui_click(dlg, ID_FIELD_UP + 3);
    ui_click(dlg, ID_MODIFY);
    std::vector<std::string> l = lines();
    if (k1 != "<>" && k1 != "31") {
        EXPECT_EQ(std::stoi(l[2].substr(26, 2)), std::stoi(k1) + 1);
    }
    // Duplicate it, then delete the copy: the frame count returns.
    ui_click(dlg, ID_DUPLICATE);
    EXPECT_EQ(frame_table.frame_count, frames + 1);
    select(3);
    ui_click(dlg, ID_DELETE);
    EXPECT_EQ(frame_table.frame_count, frames);
    ui_click(dlg, ID_ENERGY_DOWN);
    std::vector<std::string> shown = lines();

    // Play: the device opens again (on the disk driver) and plays the edited chain.
    ui_click(dlg, ID_PLAY);
    for (int i = 0; i < 2000 && !(chain_cursor.chain_pos == 0 && free_slots() == WAVE_SLOTS); i++) ui_wait(2);
    ASSERT_EQ(chain_cursor.chain_pos, 0) << "the pass did not end";
    audio_reset();
    waveOutClose(wave_ring.device);
    wave_ring.device = nullptr;
    std::string device = slurp(disk_file);

    // Save with Yes, over the loaded file.
    ui_answer_chooser(path);
    ui_answer_box("Oui");
    ui_click(dlg, ID_SAVE);
    std::string saved = slurp(path);
    EXPECT_NE(saved, original);
    EXPECT_EQ(saved, encode_rows_of(shown));

    // What reached the device is what brantholm-cli renders from the saved chain.
    fs::path wav = dir / "render.wav";
    std::string cmd = "'" BRANTHOLM_CLI "' render '" + path + "' '" + wav.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string rendered = slurp(wav).substr(44);
    EXPECT_EQ(rendered.size(), static_cast<size_t>(frames + 1) * 200);
    size_t at = device.find(rendered);
    ASSERT_NE(at, std::string::npos) << "the device did not receive the rendered samples in one piece";
    EXPECT_EQ(device.find_first_not_of('\x80'), at + rendered.find_first_not_of('\x80'));
}
