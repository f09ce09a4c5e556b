// SPDX-License-Identifier: GPL-3.0-or-later
// The wave-in layer over SDL's disk driver, which reads its input from SDL_DISKAUDIOFILEIN.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/wave_in.h"
#include "tests/support/temp_dir.h"

namespace {

// Records through the wave-in calls from a file instead of a microphone, and checks which buffers
// come back, in what order and with which samples. The callback appends each returned header to a
// vector owned by the test and raises an atomic counter, which wait_for polls. A header is
// prepared, queued, filled, handed back and unprepared, and the device closes only when nothing is
// queued. The second test covers opens and handles that must be refused.
std::atomic<int> handed_back{0};
// `instance` is the vector's address given to waveInOpen, and `param1` is the returned header. The
// push comes before the increment, so a test that has seen the count reach 2 can read the first
// two entries.
void on_data(HWAVEIN, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
    if (message != MM_WIM_DATA) return;
    auto* order = reinterpret_cast<std::vector<WAVEHDR*>*>(instance);
    order->push_back(reinterpret_cast<WAVEHDR*>(param1));
    handed_back++;
}

WAVEFORMATEX format16(DWORD rate) { return {WAVE_FORMAT_PCM, 1, rate, rate * 2, 2, 16, 0}; }

// Gives up after 20 seconds, so a device that never delivers fails the test instead of hanging it.
bool wait_for(int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (handed_back < count && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return handed_back >= count;
}

}  // namespace

TEST(WaveIn, BuffersFillInOrderWithTheInputAndComeBackOnStopAndReset) {
    TempDir dir;
    // 3,000 samples of a ramp; the disk driver gives silence after the file's end.
    std::vector<int16_t> input(3000);
    // The ramp runs from -10000 to 2999 * 7 - 10000 = 10993. It fits 16 bits and repeats no value,
    // so a lost or shifted sample shows in the comparison.
    for (size_t i = 0; i < input.size(); i++) input[i] = static_cast<int16_t>(i * 7 - 10000);
    std::string path = (dir.path / "in.raw").string();
    // The temporary stream closes at the end of this statement, so all 6000 bytes are in the file
    // before the device opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(input.data()), 6000);
    setenv("SDL_DISKAUDIOFILEIN", path.c_str(), 1);

    std::vector<WAVEHDR*> order;
    handed_back = 0;
    HWAVEIN device = nullptr;
    WAVEFORMATEX f = format16(16000);
    ASSERT_EQ(waveInOpen(&device, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(&on_data),
                         reinterpret_cast<DWORD_PTR>(&order), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR)
        << wave_in_open_error();
    std::vector<int16_t> a(1000), b(1000), c(1000);
    WAVEHDR ha{}, hb{}, hc{};
    ha.lpData = reinterpret_cast<char*>(a.data());
    hb.lpData = reinterpret_cast<char*>(b.data());
    hc.lpData = reinterpret_cast<char*>(c.data());
    ha.dwBufferLength = hb.dwBufferLength = hc.dwBufferLength = 2000;
    EXPECT_EQ(waveInAddBuffer(device, &ha, sizeof ha), WAVERR_UNPREPARED);
    for (WAVEHDR* h : {&ha, &hb, &hc}) ASSERT_EQ(waveInPrepareHeader(device, h, sizeof *h), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInAddBuffer(device, &ha, sizeof ha), MMSYSERR_NOERROR);
    ASSERT_EQ(waveInAddBuffer(device, &hb, sizeof hb), MMSYSERR_NOERROR);
    // The device has not been started, so `ha` is surely still queued and these three refusals do
    // not depend on timing.
    EXPECT_EQ(waveInAddBuffer(device, &ha, sizeof ha), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInUnprepareHeader(device, &ha, sizeof ha), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveInClose(device), WAVERR_STILLPLAYING);

    ASSERT_EQ(waveInStart(device), MMSYSERR_NOERROR);
    ASSERT_TRUE(wait_for(2));
    // Both queued buffers are already back, so the stop has none to return and the order stays at
    // two entries.
    ASSERT_EQ(waveInStop(device), MMSYSERR_NOERROR);
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], &ha);
    EXPECT_EQ(order[1], &hb);
    EXPECT_EQ(ha.dwBytesRecorded, 2000u);
    EXPECT_TRUE((ha.dwFlags & WHDR_DONE) && !(ha.dwFlags & WHDR_INQUEUE));
    // `a` must start at the very first input sample and `b` follow without a gap, so nothing is
    // dropped at the start or between buffers.
    EXPECT_EQ(a, std::vector<int16_t>(input.begin(), input.begin() + 1000));
    EXPECT_EQ(b, std::vector<int16_t>(input.begin() + 1000, input.begin() + 2000));

    // An empty buffer stays queued over a stop; reset hands it back unfilled.
    ASSERT_EQ(waveInAddBuffer(device, &hc, sizeof hc), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInStop(device), MMSYSERR_NOERROR);
    EXPECT_EQ(order.size(), 2u);
    EXPECT_EQ(waveInReset(device), MMSYSERR_NOERROR);
    ASSERT_EQ(order.size(), 3u);
    EXPECT_EQ(hc.dwBytesRecorded, 0u);
    for (WAVEHDR* h : {&ha, &hb, &hc}) EXPECT_EQ(waveInUnprepareHeader(device, h, sizeof *h), MMSYSERR_NOERROR);
    EXPECT_EQ(waveInClose(device), MMSYSERR_NOERROR);
}

TEST(WaveIn, RefusesWhatItCannotRecord) {
    HWAVEIN device = nullptr;
    WAVEFORMATEX stereo = format16(16000);
    stereo.nChannels = 2;
    WAVEFORMATEX fast = format16(96000);
    EXPECT_EQ(waveInOpen(&device, WAVE_MAPPER, &stereo, 0, 0, 0), WAVERR_BADFORMAT);
    EXPECT_EQ(waveInOpen(&device, WAVE_MAPPER, &fast, 0, 0, 0), WAVERR_BADFORMAT);
    // The format is bad here as well, so this result shows that the device number is checked
    // before the format.
    EXPECT_EQ(waveInOpen(&device, 7, &stereo, 0, 0, 0), MMSYSERR_BADDEVICEID);
    EXPECT_EQ(device, nullptr);
    EXPECT_EQ(waveInStart(nullptr), MMSYSERR_INVALHANDLE);
    // The disk driver cannot open an input file that is not there.
    setenv("SDL_DISKAUDIOFILEIN", "/nonexistent/in.raw", 1);
    // This format was accepted by the other test, so the refusal below can only come from the
    // missing input file.
    WAVEFORMATEX f = format16(16000);
    EXPECT_EQ(waveInOpen(&device, WAVE_MAPPER, &f, 0, 0, 0), MMSYSERR_NODRIVER);
    EXPECT_STRNE(wave_in_open_error(), "");
    char text[256];
    EXPECT_EQ(waveInGetErrorTextA(MMSYSERR_NODRIVER, text, sizeof text), MMSYSERR_NOERROR);
    EXPECT_GT(std::strlen(text), 0u);
}
