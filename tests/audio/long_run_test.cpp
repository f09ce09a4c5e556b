// SPDX-License-Identifier: GPL-3.0-or-later
// A full 64 KB chain looping twenty times through the ring on SDL's disk driver, as the
// editor's timer drives it: every pass comes back whole, and nothing grows.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "tests/audio/audio_test_util.h"

namespace {

long resident_kb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace

TEST(WaveRingLongRun, A64KChainLoopsTwentyTimesWithoutLossOrGrowth) {
    if (std::string(std::getenv("SDL_AUDIODRIVER") ? std::getenv("SDL_AUDIODRIVER") : "") != "disk")
        GTEST_SKIP() << "needs SDL's disk driver";
    std::string file = (std::filesystem::temp_directory_path() / ("brantholm-long-" + std::to_string(::getpid()) + ".raw")).string();
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    headless_clear();
    headless_echo(false);
    wave_out_select(WaveBackend::Sdl);
    audio_init();
    ASSERT_NE(wave_ring.device, nullptr) << wave_out_open_error();

    // Voiced frames only, so every pass renders the same samples.
    int n = CHAIN_FRAME_BITS_MAX / 50;
    make_chain(n, true);
    ASSERT_GE(chain_buffer.chain_length, 65530);
    std::vector<uint8_t> pass = rendered();
    ASSERT_EQ(pass.size(), static_cast<size_t>(n + 1) * 200);

    const int passes = 20;
    int done = 0;
    long memory_after_first = 0;
    play_chain(ChipId::tms5220);
    for (int tick = 0; tick < 2000000 && done < passes; tick++) {
        if (play_status == 2) {
            // Every slot has come back at the end of each pass.
            ASSERT_EQ(free_slots(), WAVE_SLOTS) << "pass " << done;
            done++;
            if (done == 1) memory_after_first = resident_kb();
        }
        playback_poll();
        if (chain_cursor.chain_pos == 0 && done < passes) playback_restart();  // the loop box
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    ASSERT_EQ(done, passes);
    long growth = resident_kb() - memory_after_first;
    RecordProperty("resident_growth_kb", static_cast<int>(growth));
    std::printf("resident memory from pass 1 to pass %d: %+ld KB\n", passes, growth);
    EXPECT_TRUE(headless_messages().empty());
    audio_reset();
    waveOutClose(wave_ring.device);
    wave_ring.device = nullptr;
    playback_set_sink(nullptr);

    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> device{std::istreambuf_iterator<char>(in), {}};
    std::filesystem::remove(file);
    expect_played_with_silence_only(device, pass, passes);
    EXPECT_LT(growth, 4096) << "resident memory grew by " << growth << " KB over the passes";
}
