// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/sample_player.h"

#include <atomic>

#include "platform/wave_out.h"

namespace {

// The device reads `samples` and `header` while it plays, so both live here, beyond the call to
// sample_play, and stay unchanged until sample_stop.
struct SamplePlayer {
    std::vector<uint8_t> samples;
    WAVEHDR header{};
    HWAVEOUT device = nullptr;
    // Atomic because the wave callback sets it outside the caller's thread.
    std::atomic<bool> done{true};
};

SamplePlayer player;

void on_done(HWAVEOUT, UINT message, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    if (message == MM_WOM_DONE) player.done = true;
}

}  // namespace

bool sample_play(std::vector<uint8_t> samples, int rate, std::string& error) {
    // Takes the buffer back from the device before the samples are replaced below.
    sample_stop();
    if (samples.empty()) return true;
    const DWORD r = static_cast<DWORD>(rate);
    // For 8-bit mono a sample is one byte, so bytes per second equal the rate and the block size
    // is 1.
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, r, r, 1, 8, 0};
    MMRESULT result =
        waveOutOpen(&player.device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&on_done), 0, CALLBACK_FUNCTION);
    if (result == MMSYSERR_NOERROR) {
        player.samples = std::move(samples);
        player.header = WAVEHDR{};
        player.header.lpData = reinterpret_cast<char*>(player.samples.data());
        player.header.dwBufferLength = static_cast<DWORD>(player.samples.size());
        // Cleared before waveOutWrite: a very short sound could finish first, and its completion
        // would then be overwritten.
        player.done = false;
        result = waveOutPrepareHeader(player.device, &player.header, sizeof player.header);
        if (result == MMSYSERR_NOERROR) result = waveOutWrite(player.device, &player.header, sizeof player.header);
        if (result == MMSYSERR_NOERROR) return true;
        player.done = true;
        waveOutClose(player.device);
    }
    player.device = nullptr;
    char text[256];
    waveOutGetErrorTextA(result, text, sizeof text);
    error = text;
    if (*wave_out_open_error()) error += std::string(" (") + wave_out_open_error() + ")";
    return false;
}

void sample_stop() {
    if (player.device == nullptr) return;
    // The reset makes the device return the buffer; only then can the header be unprepared and the
    // device closed.
    waveOutReset(player.device);
    waveOutUnprepareHeader(player.device, &player.header, sizeof player.header);
    waveOutClose(player.device);
    player.device = nullptr;
    player.done = true;
}

// The device stays open after the sound ends, until sample_stop, so both conditions are needed.
bool sample_playing() { return player.device != nullptr && !player.done; }
