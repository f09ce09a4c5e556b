// SPDX-License-Identifier: GPL-3.0-or-later
// Recording through SDL's disk driver, which reads its input from SDL_DISKAUDIOFILEIN, and
// the player of samples beside the wave ring, on the headless device.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "audio/sample_player.h"
#include "audio/sound_recorder.h"
#include "platform/wave_out.h"
#include "tests/support/temp_dir.h"

TEST(SoundRecorder, TakesInTheInputInOrderAndMetersItsLevel) {
    TempDir dir;
    // 8 s of a 440 Hz tone at half scale. The buffers hold 3.2 s, so the poll that brings
    // the take past 3.2 s ends before 6.4 s, inside the tone.
    std::vector<int16_t> input(8 * RECORD_RATE);
    for (size_t i = 0; i < input.size(); i++)
        input[i] = static_cast<int16_t>(std::lround(16384 * std::sin(2 * M_PI * 440 * i / RECORD_RATE)));
    std::string path = (dir.path / "mic.raw").string();
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size() * 2));
    setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);

    std::string error;
    ASSERT_TRUE(recorder_start(error)) << error;
    EXPECT_TRUE(recorder_running());
    // The disk driver without delay fills every buffer at once.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (recorder_seconds() < 3.2 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        recorder_poll();
    }
    ASSERT_GE(recorder_seconds(), 3.2);
    EXPECT_NEAR(recorder_level(), 0.5f, 0.01f);
    recorder_stop();
    EXPECT_FALSE(recorder_running());
    const std::vector<float>& take = recorder_samples();
    const size_t held = RECORD_BUFFERS * RECORD_BUFFER_SAMPLES;
    ASSERT_GE(take.size(), held);
    for (size_t i = 0; i < held; i++) ASSERT_EQ(take[i], input[i] / 32768.0f) << i;

    // A new take starts empty.
    ASSERT_TRUE(recorder_start(error)) << error;
    recorder_stop();
    EXPECT_LT(recorder_seconds(), 3.2 + 0.1);
}

TEST(SoundRecorder, NoInputDeviceGivesTheReason) {
    setenv("SDL_DISKAUDIOFILEIN", "/nonexistent/mic.raw", 1);
    std::string error;
    EXPECT_FALSE(recorder_start(error));
    EXPECT_FALSE(recorder_running());
    EXPECT_NE(error, "");
    recorder_poll();
    recorder_stop();
}

TEST(SamplePlayer, PlaysItsSamplesOnADeviceOfItsOwnAndStops) {
    std::vector<uint8_t> heard;
    wave_out_headless_capture(&heard);
    wave_out_select(WaveBackend::Headless, HeadlessPace::Instant);
    std::vector<uint8_t> samples(5000);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<uint8_t>(i * 13);
    std::string error;
    ASSERT_TRUE(sample_play(samples, 8000, error)) << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sample_playing() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(sample_playing());
    sample_stop();
    EXPECT_EQ(heard, samples);

    // Stopped while it plays: at once, and the next play starts afresh.
    wave_out_select(WaveBackend::Headless, HeadlessPace::Manual);
    heard.clear();
    ASSERT_TRUE(sample_play(samples, 10000, error)) << error;
    EXPECT_TRUE(sample_playing());
    sample_stop();
    EXPECT_FALSE(sample_playing());
    EXPECT_TRUE(heard.empty());
    wave_out_headless_capture(nullptr);
    wave_out_select(WaveBackend::Sdl);
}

TEST(SamplePlayer, PlaysOnSdlsDiskDriverAndStopsAtOnce) {
    if (std::string(std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "") != "disk")
        GTEST_SKIP() << "needs SDL's disk driver";
    TempDir dir;
    const std::string file = (dir.path / "out.raw").string();
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    wave_out_select(WaveBackend::Sdl);
    auto slurp = [&] {
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), {}};
    };
    // Played through: the samples in one piece, silence around them.
    std::vector<uint8_t> samples(1600);
    for (size_t i = 0; i < samples.size(); i++) samples[i] = static_cast<uint8_t>(40 + i % 150);
    std::string error;
    ASSERT_TRUE(sample_play(samples, 8000, error)) << error;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sample_playing() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_FALSE(sample_playing());
    sample_stop();  // closes the device and its file
    std::vector<uint8_t> written = slurp();
    auto at = std::search(written.begin(), written.end(), samples.begin(), samples.end());
    ASSERT_NE(at, written.end()) << "the samples are not in the device output, in one piece";
    for (auto p = written.begin(); p != at; ++p) ASSERT_EQ(*p, 128);

    // Ten seconds' worth stopped as soon as it starts: the device is closed, little was written.
    ASSERT_TRUE(sample_play(std::vector<uint8_t>(80000, 200), 8000, error)) << error;
    EXPECT_TRUE(sample_playing());
    sample_stop();
    EXPECT_FALSE(sample_playing());
    EXPECT_LT(slurp().size(), 80000u);
    wave_out_select(WaveBackend::Sdl);
}
