// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <QKeySequence>

#include <chrono>
#include <cstdlib>
#include <set>
#include <thread>

#include "editor/playback_controls.h"
#include "synth/chain_render.h"
#include "tests/desktop/sound_view_fixture.h"

namespace {


class PlayView : public ViewEditor {
  protected:
    // Jouer la sélection with its key, as a user presses it: Shift+Space.
    void press_play_selection() {
        QAction* item = action("play.selection");
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->shortcut(), QKeySequence(Qt::SHIFT | Qt::Key_Space));
        keys("Shift+Space");
    }
};

TEST_F(PlayView, PlaySelectionPlaysOnlyTheSelectedFramesAsTheWholeChainSoundsThere) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < 40; i++) frames.push_back(i == 20 ? make_frame(0, 0, 0) : voiced_frame(5 + i % 9, 10 + i));
    open(frames);
    std::vector<uint8_t> whole;
    render_chain(whole, ChipId::tms5220);  // voiced and silent frames only: the same every time

    struct Case {
        int first, last;  // the range dragged; -1: one line selected in the list
        int line;
    };
    for (Case c : {Case{-1, -1, 7}, Case{10, 24, 10}, Case{30, 39, 33}}) {
        SCOPED_TRACE(c.line);
        select(c.line);
        if (c.first >= 0) document_frame_range() = {c.first, c.last};
        played.clear();
        press_play_selection();
        ui_wait(20);
        int first = c.first >= 0 ? c.first : c.line, last = c.first >= 0 ? c.last : c.line;
        std::vector<uint8_t> expected(whole.begin() + first * FRAME_SAMPLES, whole.begin() + (last + 1) * FRAME_SAMPLES);
        EXPECT_TRUE(played == expected) << played.size() << " samples played";
        EXPECT_EQ(sounding_first_frame(), first);
    }
    // Play itself still starts from the first byte.
    played.clear();
    ui_click(dlg, ID_PLAY);
    ui_wait(20);
    EXPECT_TRUE(played == whole);
    EXPECT_EQ(sounding_first_frame(), 0);
}

// The SDL disk driver paced like a sound card: the cursor stands in the frame of the buffer
// the device is playing, counted from the buffers it has handed back.
TEST_F(PlayView, CursorFollowsTheBuffersTheDeviceHandsBack) {
    audio_reset();
    waveOutClose(wave_ring.device);
    wave_ring.device = nullptr;
    wave_out_shutdown();
    std::string raw = (dir / "disk.raw").string();
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "10", 1);
    wave_out_select(WaveBackend::Sdl);

    // Long enough for the device to hand buffers back over many of its periods.
    open(phrase(120));
    for (int range_first : {-1, 70}) {
        SCOPED_TRACE(range_first);
        int pass_first = 0;
        if (range_first < 0) {
            ui_click(dlg, ID_PLAY);
        } else {
            select(range_first);
            document_frame_range() = {range_first, 119};
            press_play_selection();
            pass_first = range_first;
        }
        std::set<int> frames_seen;
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            int before = wave_ring.buffers_played;
            bool playing = free_slots() < WAVE_SLOTS;
            sound_view_follow();
            int after = wave_ring.buffers_played;
            int64_t cursor = view->cursorSample();
            if (playing && free_slots() < WAVE_SLOTS) {
                ASSERT_GE(cursor, 0);
                int frame = static_cast<int>(cursor / FRAME_SAMPLES);
                EXPECT_GE(frame, pass_first + before);
                EXPECT_LE(frame, pass_first + after);
                frames_seen.insert(frame);
            }
            if (!playing && !frames_seen.empty()) break;
            ui_wait(2);
        }
        ASSERT_GE(frames_seen.size(), 3u);  // it moved along with the sound (a loaded machine samples it seldom)
        EXPECT_GE(*frames_seen.begin(), pass_first);
        ui_wait(20);
        sound_view_follow();
        EXPECT_EQ(view->cursorSample(), -1);  // gone once everything has played
    }
    audio_reset();
    waveOutClose(wave_ring.device);
    wave_ring.device = nullptr;
    wave_out_shutdown();
    setenv("SDL_DISKAUDIODELAY", "0", 1);
}

}  // namespace
