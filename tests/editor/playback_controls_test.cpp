// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <thread>

#include "synth/chain_render.h"
#include "tests/editor/editor_fixture.h"

namespace {

const std::vector<int> K = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};

// Energy cycles through 1 to 14 and pitch through 1 to 63, so no frame is a silence (energy 0), a
// stop (energy 15) or unvoiced (pitch 0), whatever n is.
std::string voiced(int n) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < n; i++) frames.push_back(make_frame(1 + i % 14, 0, 1 + i % 63, K));
    return encoded(frames);
}

}  // namespace

TEST_F(Editor, PlayQueuesTheChainAtTheChosenRate) {
    load(put("a.lpc", voiced(10)));
    ui_click(dlg, ID_PLAY);
    ui_wait(20);
    // The ending plays as one more frame: 10 voiced frames give 11 blocks of 200 samples, 2200 in
    // all.
    EXPECT_EQ(played.size(), 11u * 200u);
    EXPECT_EQ(wave_out_rate(wave_ring.device), 8000u);
    ui_check(dlg, ID_HIGH_RATE, true);
    EXPECT_EQ(wave_out_rate(wave_ring.device), 8000u);  // the box acts on the next Play
    ui_click(dlg, ID_PLAY);
    EXPECT_EQ(wave_out_rate(wave_ring.device), 10000u);
}

TEST_F(Editor, VolumeButtonsAndTheirLimits) {
    // One press more than the two that reach 0 from the starting level, so the last must be held
    // at the limit. The six presses up overshoot 4 in the same way.
    for (int i = 0; i < 3; i++) ui_click(dlg, ID_VOLUME_DOWN);
    EXPECT_EQ(volume_level, 0);
    EXPECT_EQ(ui_text(dlg, ID_VOLUME_BAR), "");
    for (int i = 0; i < 6; i++) ui_click(dlg, ID_VOLUME_UP);
    EXPECT_EQ(volume_level, 4);
    // Ten bars for each level: 40 at level 4, 30 at level 3.
    EXPECT_EQ(ui_text(dlg, ID_VOLUME_BAR), std::string(40, '|'));
    ui_click(dlg, ID_VOLUME_DOWN);
    EXPECT_EQ(ui_text(dlg, ID_VOLUME_BAR), std::string(30, '|'));
}

TEST_F(Editor, VolumeZeroPlaysSilence) {
    load(put("a.lpc", voiced(30)));
    ui_click(dlg, ID_VOLUME_DOWN);
    ui_click(dlg, ID_VOLUME_DOWN);
    ui_click(dlg, ID_PLAY);
    // Until the pass has come back whole (a busy machine may take longer than a few ticks).
    for (int waited = 0; played.size() < 31u * 200u && waited < 2000; waited += 10) ui_wait(10);
    // Extra ticks, so that samples played beyond the one pass would show in the exact count.
    ui_wait(20);
    ASSERT_EQ(played.size(), 31u * 200u);
    // 128 is the midpoint of unsigned 8-bit sound, hence silence.
    for (uint8_t s : played) ASSERT_EQ(s, 128);
}

TEST_F(Editor, TheLoopReplaysWithoutReopeningAndStopsWhenUnchecked) {
    load(put("a.lpc", voiced(4)));
    ui_check(dlg, ID_LOOP, true);
    ui_click(dlg, ID_PLAY);
    HWAVEOUT device = wave_ring.device;
    ui_wait(60);
    // A pass is 4 frames and the ending, 1000 samples, so this asks for at least three passes.
    EXPECT_GE(played.size(), 3u * 5u * 200u);  // several passes
    EXPECT_EQ(wave_ring.device, device);
    ui_check(dlg, ID_LOOP, false);
    ui_wait(50);
    size_t after = played.size();
    EXPECT_EQ(after % (5 * 200), 0u);  // the pass under way was played to its end
    ui_wait(30);
    EXPECT_EQ(played.size(), after);
}

TEST_F(Editor, WithNoChainOpenPlayIsDisabledAndTheLoopPlaysNothing) {
    high_rate = false;
    ui_check(dlg, ID_HIGH_RATE, true);
    ui_check(dlg, ID_LOOP, true);
    EXPECT_FALSE(ui_enabled(dlg, ID_PLAY));
    ui_click(dlg, ID_PLAY);
    ui_wait(10);
    EXPECT_TRUE(played.empty());
    // A Play that went through would have reopened the device at 10000, the box being checked.
    EXPECT_EQ(wave_out_rate(wave_ring.device), 8000u);
    EXPECT_EQ(free_slots(), WAVE_SLOTS);
}

TEST_F(Editor, PlayWhilePlayingStartsAgainFromTheFirstByte) {
    // Manual pace plays blocks only when the test asks, which makes the slot counts below exact.
    wave_out_select(WaveBackend::Headless, HeadlessPace::Manual);
    load(put("a.lpc", voiced(50)));
    ui_click(dlg, ID_PLAY);  // reopens the device: now paced by the test
    wave_out_headless_play(wave_ring.device, 10 * 200);
    // 51 blocks were queued and 10 have played, leaving 41 slots taken.
    EXPECT_EQ(free_slots(), WAVE_SLOTS - 41);
    ui_click(dlg, ID_PLAY);
    // The 41 blocks left over are dropped before the new pass is queued; otherwise 92 would be
    // waiting.
    EXPECT_EQ(free_slots(), WAVE_SLOTS - 51);
    // Forgets the 10 blocks heard from the first pass, so only the second is compared.
    played.clear();
    wave_out_headless_play(wave_ring.device, 51 * 200);
    std::vector<uint8_t> expected;
    render_chain(expected, ChipId::tms5220);
    audio_reset();
    EXPECT_EQ(played.size(), expected.size());
    EXPECT_EQ(played, expected);
}
