// SPDX-License-Identifier: GPL-3.0-or-later
// Stop, the play item's state, Space on the list, and the line being played.
#include <QFontMetricsF>
#include <QLineEdit>

#include <sys/stat.h>

#include "platform/qt/list_box.h"
#include "tests/desktop/desktop_fixture.h"
#include "editor/playback_controls.h"

namespace {

const std::vector<int> K = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};

std::string voiced(int n) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < n; i++) frames.push_back(make_frame(1 + i % 14, 0, 1 + i % 63, K));
    return encoded(frames);
}

}  // namespace

// On SDL's disk driver, paced near real time so that Stop comes in the middle of the pass.
TEST_F(DesktopEditor, StopDuringALongChainHandsEveryBufferBackAndTheDeviceFallsSilent) {
    if (std::string(std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "") != "disk")
        GTEST_SKIP() << "needs SDL's disk driver";
    std::string file = (dir / "device.raw").string();
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "8", 1);  // 256 samples each 8 ms
    wave_out_select(WaveBackend::Sdl);
    load(put("long.lpc", voiced(6000)));
    ui_click(dlg, ID_PLAY);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    ASSERT_NE(wave_ring.device, nullptr) << wave_out_open_error();
    EXPECT_EQ(free_slots(), 0);
    EXPECT_TRUE(playback_waiting());
    EXPECT_EQ(plain_text(action("play.toggle")), "Arrêter");
    ui_wait(100);
    EXPECT_GT(wave_ring.buffers_played.load(), 0);
    // Space on the list stops it.
    select(3);
    SetFocus(list_box);
    QTest::keyClick(reinterpret_cast<QWidget*>(list_box), Qt::Key_Space);
    ui_wait(5);
    EXPECT_EQ(free_slots(), WAVE_SLOTS);
    EXPECT_FALSE(playback_waiting());
    EXPECT_FALSE(playback_active());
    ui_wait(250);
    EXPECT_EQ(free_slots(), WAVE_SLOTS);
    EXPECT_EQ(wave_ring.buffers_played.load(), 0);
    EXPECT_EQ(plain_text(action("play.toggle")), "Jouer");
    waveOutClose(wave_ring.device);  // the file is whole once the device is closed
    wave_ring.device = nullptr;
    std::string written = slurp(file);
    ASSERT_GT(written.size(), 8000u);
    EXPECT_NE(written.find_first_not_of('\x80'), std::string::npos);  // speech came first
    // After the stop only silence: the last 100 ms hold no sample of the chain.
    for (size_t i = written.size() - 2000; i < written.size(); i++) ASSERT_EQ(written[i], '\x80') << i;
    wave_out_select(WaveBackend::Headless, HeadlessPace::Instant);
}

TEST_F(DesktopEditor, TheListMarksTheFrameTheDeviceHasReached) {
    wave_out_select(WaveBackend::Headless, HeadlessPace::Manual);
    load(put("a.lpc", voiced(50)));
    auto* list = qobject_cast<ListBox*>(reinterpret_cast<QWidget*>(list_box));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->markedRow(), -1);
    keys("F5");
    ui_wait(5);
    EXPECT_EQ(list->markedRow(), 0);
    wave_out_headless_play(wave_ring.device, 10 * 200 + 50);  // ten buffers handed back
    ui_wait(5);
    EXPECT_EQ(list->markedRow(), 10);
    EXPECT_EQ(SendMessageA(list_box, LB_GETCURSEL, 0, 0), 0);  // the selection stays
    action("play.toggle")->trigger();  // "Arrêter"
    ui_wait(5);
    EXPECT_EQ(list->markedRow(), -1);
    EXPECT_EQ(free_slots(), WAVE_SLOTS);
}
