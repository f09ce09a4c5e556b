// SPDX-License-Identifier: GPL-3.0-or-later
// The wave-out layer's header rules and error results, on the headless device.
#include <gtest/gtest.h>

#include <vector>

#include "platform/wave_out.h"

namespace {

// Plays two short buffers on a device without sound hardware that advances only when told to, and
// checks header flags, hand-backs and captured samples after each step. Capture and backend are
// chosen before the device is opened. The callback counts finished buffers through the pointer
// given at opening, so each count can be checked right after the call that causes it. The second
// test covers error codes and their texts.
int done_count = 0;
void on_done(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    if (message == MM_WOM_DONE) ++*reinterpret_cast<int*>(instance);
}

// One channel of 8 bits is one byte per sample, so bytes per second equal the rate.
WAVEFORMATEX format(DWORD rate) { return {WAVE_FORMAT_PCM, 1, rate, rate, 1, 8, 0}; }

}  // namespace

TEST(WaveOut, HeadersArePreparedQueuedAndHandedBack) {
    std::vector<uint8_t> played;
    wave_out_headless_capture(&played);
    wave_out_select(WaveBackend::Headless, HeadlessPace::Manual);
    HWAVEOUT device = nullptr;
    WAVEFORMATEX f = format(8000);
    done_count = 0;
    ASSERT_EQ(waveOutOpen(&device, WAVE_MAPPER, &f, reinterpret_cast<DWORD_PTR>(&on_done),
                          reinterpret_cast<DWORD_PTR>(&done_count), CALLBACK_FUNCTION),
              MMSYSERR_NOERROR);
    char a[200], b[200];
    // Each buffer has its own value, so the captured bytes tell which one they came from.
    std::fill(a, a + 200, 10);
    std::fill(b, b + 200, 20);
    WAVEHDR ha{}, hb{};
    ha.lpData = a;
    hb.lpData = b;
    ha.dwBufferLength = hb.dwBufferLength = 200;
    EXPECT_EQ(waveOutWrite(device, &ha, sizeof ha), WAVERR_UNPREPARED);
    ASSERT_EQ(waveOutPrepareHeader(device, &ha, sizeof ha), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutPrepareHeader(device, &hb, sizeof hb), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &ha, sizeof ha), MMSYSERR_NOERROR);
    ASSERT_EQ(waveOutWrite(device, &hb, sizeof hb), MMSYSERR_NOERROR);
    EXPECT_EQ(waveOutWrite(device, &ha, sizeof ha), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutUnprepareHeader(device, &ha, sizeof ha), WAVERR_STILLPLAYING);
    EXPECT_EQ(waveOutClose(device), WAVERR_STILLPLAYING);
    // Playing 250 samples finishes the first buffer only.
    EXPECT_EQ(wave_out_headless_play(device, 250), 250);
    EXPECT_EQ(done_count, 1);
    EXPECT_TRUE(ha.dwFlags & WHDR_DONE);
    EXPECT_EQ(waveOutUnprepareHeader(device, &ha, sizeof ha), MMSYSERR_NOERROR);
    EXPECT_FALSE(ha.dwFlags & WHDR_PREPARED);
    // Reset hands the rest back at once.
    EXPECT_EQ(waveOutReset(device), MMSYSERR_NOERROR);
    EXPECT_EQ(done_count, 2);
    EXPECT_FALSE(hb.dwFlags & WHDR_INQUEUE);
    EXPECT_EQ(waveOutClose(device), MMSYSERR_NOERROR);
    // These are the 200 samples of `a` and the first 50 of `b`. The 150 that reset handed back
    // unplayed must not be captured, and index 249 is the last one played from `b`.
    ASSERT_EQ(played.size(), 250u);
    EXPECT_EQ(played[0], 10);
    EXPECT_EQ(played[249], 20);
    // The capture points at a local vector, so it is detached before that vector is destroyed.
    wave_out_headless_capture(nullptr);
}

TEST(WaveOut, ErrorsAndTheirTexts) {
    WAVEHDR h{};
    char data[4];
    h.lpData = data;
    EXPECT_EQ(waveOutPrepareHeader(nullptr, &h, sizeof h), MMSYSERR_INVALHANDLE);
    EXPECT_EQ(waveOutWrite(nullptr, &h, sizeof h), MMSYSERR_INVALHANDLE);
    HWAVEOUT device = nullptr;
    WAVEFORMATEX stereo = format(8000);
    stereo.nChannels = 2;
    EXPECT_EQ(waveOutOpen(&device, WAVE_MAPPER, &stereo, 0, 0, 0), WAVERR_BADFORMAT);
    EXPECT_EQ(device, nullptr);
    char text[256];
    EXPECT_EQ(waveOutGetErrorTextA(MMSYSERR_INVALHANDLE, text, sizeof text), MMSYSERR_NOERROR);
    // The text is in a single-byte encoding, where \xe9 is é, and not in UTF-8.
    EXPECT_STREQ(text, "Le p\xe9riph\xe9rique audio n'est pas ouvert.");
    EXPECT_EQ(waveOutGetErrorTextA(12345, text, sizeof text), MMSYSERR_BADERRNUM);
    // At most size - 1 characters.
    EXPECT_EQ(waveOutGetErrorTextA(WAVERR_STILLPLAYING, text, 5), MMSYSERR_NOERROR);
    // A size of 5 leaves room for four characters and the closing zero.
    EXPECT_STREQ(text, "Ce t");
}
