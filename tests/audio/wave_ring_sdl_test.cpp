// SPDX-License-Identifier: GPL-3.0-or-later
// The ring over SDL2, with SDL's disk driver writing what the device plays to a file.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "tests/audio/audio_test_util.h"

namespace {

// Plays chains through the SDL output path and compares the bytes that reach the disk file with a
// separate rendering of the same chain. The fixture sets the file name in the environment before
// it opens the device, and the test body starts with the ring open. The file is read back after
// the ring is reset and the device closed, because closing flushes it. The last test stands
// outside the fixture since it needs an open that fails.
std::vector<uint8_t> slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Where `expected` stands in what the device wrote, with only silence around it.
void expect_played_in_order(const std::vector<uint8_t>& written, const std::vector<uint8_t>& expected) {
    auto at = std::search(written.begin(), written.end(), expected.begin(), expected.end());
    ASSERT_NE(at, written.end()) << "the rendered samples are not in the device output, in one piece";
    // 128 is the midpoint of unsigned 8-bit samples, so it stands for silence.
    for (auto p = written.begin(); p != at; ++p) ASSERT_EQ(*p, 128);
    for (auto p = at + static_cast<long>(expected.size()); p != written.end(); ++p) ASSERT_EQ(*p, 128);
}

class WaveRingSdl : public ::testing::Test {
  protected:
    std::string file;
    void SetUp() override {
        // getenv gives null for an unset variable and a std::string must not be built from null,
        // hence the fallback to "".
        if (std::string(std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "") != "disk")
            GTEST_SKIP() << "needs SDL's disk driver";
        // The process id keeps test processes running side by side from writing to the same file.
        file = (std::filesystem::temp_directory_path() /
                ("brantholm-disk-" + std::to_string(::getpid()) + ".raw")).string();
        setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
        headless_clear();
        headless_echo(false);
        wave_out_select(WaveBackend::Sdl);
        high_rate = false;
        volume_level = 2;
        audio_init();
        ASSERT_NE(wave_ring.device, nullptr) << wave_out_open_error();
    }
    void TearDown() override {
        // GoogleTest calls TearDown even after a skip in SetUp; the name is still empty then, and
        // this fixture has opened nothing.
        if (file.empty()) return;
        audio_reset();
        waveOutClose(wave_ring.device);
        wave_ring.device = nullptr;
        playback_set_sink(nullptr);
        std::filesystem::remove(file);
    }
    std::vector<uint8_t> close_and_read() {
        audio_reset();
        waveOutClose(wave_ring.device);  // flushes and closes the disk file
        wave_ring.device = nullptr;
        return slurp(file);
    }
};

}  // namespace

TEST_F(WaveRingSdl, TheDeviceReceivesTheRenderedSamplesWithoutGaps) {
    // A device that takes a 256-sample buffer every 4 ms (eight times real time): fast enough
    // for a quick test, slow enough that a busy machine cannot leave it without samples.
    setenv("SDL_DISKAUDIODELAY", "4", 1);
    // SetUp has already opened a device, so it is opened again for the new delay to take effect.
    audio_reopen();
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    ASSERT_NE(wave_ring.device, nullptr) << wave_out_open_error();
    make_chain(400);
    std::vector<uint8_t> expected = rendered();
    play_chain(ChipId::tms5220);
    ASSERT_TRUE(tick_until_played());
    EXPECT_EQ(free_slots(), WAVE_SLOTS);
    expect_played_in_order(close_and_read(), expected);
    EXPECT_TRUE(headless_messages().empty());
}

TEST_F(WaveRingSdl, TwelveThousandFramesPlayThroughWithoutError) {
    make_chain(12000);
    // 12,000 frames become 12,001 buffers, more than the ring has slots, so slots must come back
    // and be filled again before the pass can end.
    std::vector<uint8_t> expected = rendered();
    play_chain(ChipId::tms5220);
    ASSERT_TRUE(tick_until_played(60000));
    EXPECT_TRUE(headless_messages().empty());
    expect_played_with_silence_only(close_and_read(), expected);
}

TEST_F(WaveRingSdl, ResetStopsAtOnce) {
    make_chain(3000);
    play_chain(ChipId::tms5220);
    audio_reset();
    EXPECT_EQ(free_slots(), WAVE_SLOTS);
    // Gives a late buffer return time to show up: it must neither disturb the free slots nor mark
    // the stopped pass as finished.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(free_slots(), WAVE_SLOTS);
    EXPECT_NE(play_status, 2);
}

TEST_F(WaveRingSdl, BothRatesOpenAsAsked) {
    EXPECT_EQ(wave_out_rate(wave_ring.device), 8000u);
    high_rate = true;
    audio_reopen();
    ASSERT_NE(wave_ring.device, nullptr);
    EXPECT_EQ(wave_out_rate(wave_ring.device), 10000u);
}

TEST(WaveRingNoDevice, OpenFailureIsShownOnce) {
    // SDL picks its driver when its audio starts, so whatever is running is shut down before the
    // name changes.
    wave_out_shutdown();
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    headless_clear();
    headless_echo(false);
    wave_out_select(WaveBackend::Sdl);
    audio_init();
    EXPECT_EQ(wave_ring.device, nullptr);
    ASSERT_EQ(headless_messages().size(), 1u);
    EXPECT_EQ(headless_messages()[0].caption, "Erreur");
    EXPECT_EQ(headless_messages()[0].text, "waveOutOpen failed");
    make_chain(20);
    play_chain(ChipId::tms5220);
    // The failed open has already been reported, so playing without a device adds no second
    // message.
    EXPECT_EQ(headless_messages().size(), 1u);
    playback_set_sink(nullptr);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    wave_out_shutdown();
}
