// SPDX-License-Identifier: GPL-3.0-or-later
// The ring over the headless device.
#include "tests/audio/audio_test_util.h"

namespace {

// Drives the ring over a device without sound hardware, whose captured output can be compared byte
// for byte with the rendered chain. Each test opens it at the pace it needs. At the manual pace
// buffers come back when the test plays a number of samples, which lets it check slots and status
// between two buffers. Playback status 2 marks a finished pass, and the following poll rewinds the
// chain and clears it.
class WaveRingHeadless : public ::testing::Test {
  protected:
    // The device writes here through a pointer, so TearDown detaches the capture before the
    // fixture and this vector go away.
    std::vector<uint8_t> played;
    void open(HeadlessPace pace) {
        headless_clear();
        headless_echo(false);
        wave_out_headless_capture(&played);
        wave_out_select(WaveBackend::Headless, pace);
        high_rate = false;
        volume_level = 2;
        audio_init();
        ASSERT_NE(wave_ring.device, nullptr);
    }
    void TearDown() override {
        audio_reset();
        waveOutClose(wave_ring.device);
        wave_ring.device = nullptr;
        wave_out_headless_capture(nullptr);
        playback_set_sink(nullptr);
    }
};

}  // namespace

TEST_F(WaveRingHeadless, AQueuedChainComesBackAndEndsThePass) {
    open(HeadlessPace::Manual);
    make_chain(300);
    std::vector<uint8_t> expected = rendered();
    play_chain(ChipId::tms5220);
    // 300 frames take 301 buffers, one more than the frames, and all of them are queued before the
    // device plays anything.
    EXPECT_EQ(free_slots(), WAVE_SLOTS - 301);
    EXPECT_EQ(wave_ring.next_slot, 301);
    EXPECT_NE(play_status, 2);
    // All but the last buffer played: not finished yet.
    wave_out_headless_play(wave_ring.device, 300 * 200);
    EXPECT_EQ(free_slots(), WAVE_SLOTS - 1);
    EXPECT_NE(play_status, 2);
    wave_out_headless_play(wave_ring.device, 200);
    EXPECT_EQ(free_slots(), WAVE_SLOTS);
    // The return of the last buffer sets the status by itself; no poll has run yet.
    EXPECT_EQ(play_status, 2);
    EXPECT_EQ(played, expected);
    // The next tick rewinds and resets.
    playback_poll();
    EXPECT_EQ(chain_cursor.chain_pos, 0);
    EXPECT_EQ(play_status, 0);
    EXPECT_TRUE(headless_messages().empty());
}

TEST_F(WaveRingHeadless, ResetStopsAtOnceAndFreesEverySlot) {
    open(HeadlessPace::Manual);
    make_chain(100);
    play_chain(ChipId::tms5220);
    // 2,050 samples finish ten buffers of 200 and leave the eleventh partly played. It still holds
    // its slot, so 101 - 10 = 91 are in use.
    wave_out_headless_play(wave_ring.device, 10 * 200 + 50);
    EXPECT_EQ(free_slots(), WAVE_SLOTS - 91);
    audio_reset();
    EXPECT_EQ(free_slots(), WAVE_SLOTS);
    // The next play starts from the first slot again.
    EXPECT_EQ(wave_ring.next_slot, 0);
    EXPECT_EQ(play_status, 0);
    // Nothing is left to play, and every header was handed back.
    EXPECT_EQ(wave_out_headless_play(wave_ring.device, 1000), 0);
    for (int i = 0; i < 101; i++) EXPECT_FALSE(wave_ring.headers[i].dwFlags & WHDR_INQUEUE) << i;
}

TEST_F(WaveRingHeadless, ChainsLongerThanTheRingPlayToTheEndInOrder) {
    open(HeadlessPace::Manual);
    make_chain(12000);
    std::vector<uint8_t> expected = rendered();
    play_chain(ChipId::tms5220);
    // The ring is full and the chip waits.
    EXPECT_EQ(free_slots(), 0);
    EXPECT_TRUE(playback_waiting());
    int ticks = 0;
    // A bound against hanging: 2,400,200 samples at 1,000 a turn need about 2,401 turns.
    while (ticks < 100000) {
        wave_out_headless_play(wave_ring.device, 1000);
        // Checked before the poll, which would reset the status to 0 and hide the end of the pass.
        if (play_status == 2) break;
        playback_poll();
        ticks++;
        // The ring never runs dry while frames are still to come.
        if (playback_waiting()) {
            // If every slot were free while the chip still waits to deliver frames, the device
            // would have nothing queued and the sound would break off.
            ASSERT_LT(free_slots(), WAVE_SLOTS);
        }
    }
    EXPECT_EQ(play_status, 2);
    EXPECT_EQ(played.size(), 12001u * 200u);
    EXPECT_TRUE(played == expected);
    EXPECT_TRUE(headless_messages().empty());
}

TEST_F(WaveRingHeadless, RealTimePaceTakesTheDurationOfTheSound) {
    open(HeadlessPace::Realtime);
    make_chain(19);  // 20 buffers: 0.5 s at 8000 samples/s
    auto start = std::chrono::steady_clock::now();
    play_chain(ChipId::tms5220);
    ASSERT_TRUE(tick_until_played());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 20 buffers of 200 samples last 4,000 / 8,000 = 0.5 s. The lower bound allows a little slack,
    // the upper one a busy machine.
    EXPECT_GE(seconds, 0.45);
    EXPECT_LT(seconds, 2.0);
}

TEST_F(WaveRingHeadless, HighRateReopensAt10kHz) {
    open(HeadlessPace::Instant);
    EXPECT_EQ(wave_ring.format.nSamplesPerSec, 8000u);
    high_rate = true;
    audio_reopen();
    EXPECT_EQ(wave_ring.format.nSamplesPerSec, 10000u);
    // With one byte per sample on a single channel, the byte rate equals the sample rate.
    EXPECT_EQ(wave_ring.format.nAvgBytesPerSec, 10000u);
    EXPECT_EQ(wave_out_rate(wave_ring.device), 10000u);
    high_rate = false;
    audio_reopen();
    EXPECT_EQ(wave_out_rate(wave_ring.device), 8000u);
}

TEST_F(WaveRingHeadless, WithoutADeviceOneMessagePerPlay) {
    open(HeadlessPace::Manual);
    waveOutClose(wave_ring.device);
    wave_ring.device = nullptr;
    make_chain(50);
    play_chain(ChipId::tms5220);
    // The chain would need 51 buffers, yet the failure is reported once, not per buffer.
    ASSERT_EQ(headless_messages().size(), 1u);
    EXPECT_EQ(headless_messages()[0].caption, "waveOutPrepareHeader");
    EXPECT_EQ(headless_messages()[0].text,
              "tms5220nextbuffer = 0 : Le p\xe9riph\xe9rique audio n'est pas ouvert.");
    EXPECT_EQ(free_slots(), WAVE_SLOTS);
    // The pass is over: the next tick rewinds, and a loop pass shows nothing more.
    playback_poll();
    EXPECT_EQ(chain_cursor.chain_pos, 0);
    // A restart is how the loop begins another pass; the message count must stay at one.
    playback_restart();
    EXPECT_EQ(headless_messages().size(), 1u);
}
