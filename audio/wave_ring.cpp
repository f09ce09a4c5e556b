// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wave_ring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/window_services.h"
#include "synth/playback_driver.h"
#include "synth/speech_fifo.h"

WaveRing wave_ring;
bool high_rate = false;

namespace {

void set_format(DWORD rate) {
    WAVEFORMATEX& f = wave_ring.format;
    f.wFormatTag = WAVE_FORMAT_PCM;
    f.nChannels = 1;
    f.nSamplesPerSec = rate;
    f.nAvgBytesPerSec = rate;
    f.nBlockAlign = 1;
    f.wBitsPerSample = 8;
    f.cbSize = 0;
}

// The callback gets the address of `free_slots` as its instance value and counts up through it. A
// failure leaves `device` null and sets `error_shown`, which keeps report quiet afterwards.
void open_device() {
    MMRESULT result = waveOutOpen(&wave_ring.device, WAVE_MAPPER, &wave_ring.format,
                                  reinterpret_cast<DWORD_PTR>(&wave_done_callback),
                                  reinterpret_cast<DWORD_PTR>(&wave_ring.free_slots), CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR) {
        wave_ring.device = nullptr;
        wave_ring.error_shown = true;
        MessageBoxA(nullptr, "waveOutOpen failed", "Erreur", MB_OK);
    }
}

void report(const char* call, MMRESULT result) {
    if (wave_ring.error_shown) return;
    wave_ring.error_shown = true;
    char reason[256];
    waveOutGetErrorTextA(result, reason, sizeof reason);
    char text[320];
    std::snprintf(text, sizeof text, "tms5220nextbuffer = %i : %s", wave_ring.next_slot, reason);
    MessageBoxA(nullptr, text, call, MB_OK);
}

bool ring_has_room() { return free_slots() > 0; }

// The flag and the count are handled under the lock the callback takes, so the end of the pass is
// not missed: the last buffer either came back before, and the count is 5,000 here, or comes later
// and finds the flag set.
void ring_speech_queued() {
    std::lock_guard<std::mutex> hold(wave_ring.lock);
    wave_ring.speech_queued = true;
    // Everything may already have come back (or nothing could be queued).
    if (wave_ring.free_slots > WAVE_SLOTS - 1) play_status = 2;
}

const FrameSink ring_sink = {audio_reset, ring_has_room, submit_frame, ring_speech_queued};

}  // namespace

int32_t free_slots() {
    std::lock_guard<std::mutex> hold(wave_ring.lock);
    return wave_ring.free_slots;
}

void audio_init() {
    wave_ring.free_slots = WAVE_SLOTS;
    wave_ring.next_slot = 0;
    wave_ring.speech_queued = false;
    wave_ring.error_shown = false;
    wave_ring.buffers_played = 0;
    for (int i = 0; i < WAVE_SLOTS; i++) {
        WAVEHDR& h = wave_ring.headers[i];
        // Clears the prepared flag, so submit_slot does not unprepare a slot on its first use.
        h = WAVEHDR{};
        h.lpData = reinterpret_cast<char*>(wave_ring.pool[i]);
        h.dwBufferLength = FRAME_SAMPLES;
    }
    set_format(8000);
    open_device();
    playback_set_sink(&ring_sink);
}

void audio_reopen() {
    // waveOutClose fails while buffers are queued, so they are all called back first.
    audio_reset();
    if (wave_ring.device) waveOutClose(wave_ring.device);
    wave_ring.device = nullptr;
    set_format(high_rate ? 10000 : 8000);
    wave_ring.error_shown = false;
    open_device();
}

void audio_reset() {
    // Cleared before waveOutReset, like `speech_queued`: the callbacks it triggers bring the count
    // to 5,000 and could otherwise set play_status to 2. The lock is released in between because
    // those callbacks take it.
    play_status = 0;
    {
        std::lock_guard<std::mutex> hold(wave_ring.lock);
        wave_ring.speech_queued = false;
    }
    // Hands every queued buffer back through the callback before it returns.
    if (wave_ring.device) waveOutReset(wave_ring.device);
    {
        std::lock_guard<std::mutex> hold(wave_ring.lock);
        wave_ring.free_slots = WAVE_SLOTS;
    }
    wave_ring.buffers_played = 0;
    fifo_reset();
    wave_ring.next_slot = 0;
    synth_reset();
}

namespace {

// Queues the next slot once `fill` has written its 200 samples.
template <typename Fill>
bool submit_slot(Fill fill) {
    WaveRing& r = wave_ring;
    WAVEHDR* header = &r.headers[r.next_slot];
    // A slot used on an earlier round is still prepared and has to be released before its samples
    // are overwritten.
    if (header->dwFlags & WHDR_PREPARED) {
        MMRESULT result = waveOutUnprepareHeader(r.device, header, sizeof(WAVEHDR));
        if (result != MMSYSERR_NOERROR) {
            report("waveOutUnprepareHeader", result);
            return false;
        }
    }
    fill(r.pool[r.next_slot]);
    MMRESULT result = waveOutPrepareHeader(r.device, header, sizeof(WAVEHDR));
    if (result != MMSYSERR_NOERROR) {
        report("waveOutPrepareHeader", result);
        return false;
    }
    result = waveOutWrite(r.device, header, sizeof(WAVEHDR));
    if (result != MMSYSERR_NOERROR) {
        report("waveOutWrite", result);
        return false;
    }
    {
        // The callback changes the same count on the device's thread. A failure above returns with
        // the count and `next_slot` unchanged, so the next call uses the same slot.
        std::lock_guard<std::mutex> hold(r.lock);
        r.free_slots--;
    }
    r.next_slot = (r.next_slot + 1) % WAVE_SLOTS;
    return true;
}

}  // namespace

bool submit_frame() {
    // The synthesizer runs inside the fill step, so a failed unprepare does not advance it.
    return submit_slot([](uint8_t* slot) { synth_frame(slot); });
}

bool submit_samples(const uint8_t* samples) {
    return submit_slot([samples](uint8_t* slot) { std::copy(samples, samples + FRAME_SAMPLES, slot); });
}

void wave_done_callback(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR, DWORD_PTR) {
    if (message != MM_WOM_DONE) return;
    auto* counter = reinterpret_cast<int32_t*>(instance);
    std::lock_guard<std::mutex> hold(wave_ring.lock);
    ++*counter;
    wave_ring.buffers_played++;
    // With three frames queued the count is 4,997; the third to come back makes it 5,000 and ends
    // the pass. Without the `speech_queued` test, a device that plays faster than frames are
    // queued would end it early.
    if (*counter > WAVE_SLOTS - 1 && wave_ring.speech_queued) play_status = 2;
}
