/*
 * Stops the current pass, then copies raw samples into the wave ring slot by slot and hands each
 * to the device. It ends when the input is used up, no slot is free or a wave call fails, so the
 * result can be less than `count`.
 */
#include "audio/sample_playback.h"

#include <algorithm>
#include <cstring>

#include "audio/wave_ring.h"
#include "synth/playback_driver.h"

int64_t play_samples(const uint8_t* samples, int64_t count) {
    playback_halt();
    WaveRing& r = wave_ring;
    int64_t queued = 0;
    while (queued < count && free_slots() > 0) {
        WAVEHDR* header = &r.headers[r.next_slot];
        // A header still prepared from earlier use is released before its buffer is refilled.
        if ((header->dwFlags & WHDR_PREPARED) &&
            waveOutUnprepareHeader(r.device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
            break;
        int64_t n = std::min<int64_t>(FRAME_SAMPLES, count - queued);
        std::memcpy(r.pool[r.next_slot], samples + queued, static_cast<size_t>(n));
        std::memset(r.pool[r.next_slot] + n, 128, static_cast<size_t>(FRAME_SAMPLES - n));
        if (waveOutPrepareHeader(r.device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR ||
            waveOutWrite(r.device, header, sizeof(WAVEHDR)) != MMSYSERR_NOERROR)
            break;
        {
            // The free-slot count is changed only under the ring's lock.
            std::lock_guard<std::mutex> hold(r.lock);
            r.free_slots--;
        }
        r.next_slot = (r.next_slot + 1) % WAVE_SLOTS;
        queued += n;
    }
    std::lock_guard<std::mutex> hold(r.lock);
    r.speech_queued = true;
    if (r.free_slots > WAVE_SLOTS - 1) play_status = 2;
    return queued;
}
