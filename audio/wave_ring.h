// SPDX-License-Identifier: GPL-3.0-or-later
// The wave output ring: 5,000 buffers of 200 samples (125 s at 8000 samples/s) queued on
// the sound device, the count of free ones, and the completion callback.
//
// Threads: wave_done_callback runs on the device's thread and touches only free_slots
// (under `lock`) and play_status (atomic). Every other function runs on the window thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "platform/wave_out.h"
#include "synth/frame_synth.h"

inline constexpr int WAVE_SLOTS = 5000;

struct WaveRing {
    uint8_t pool[WAVE_SLOTS][FRAME_SAMPLES];
    WAVEHDR headers[WAVE_SLOTS];
    int32_t free_slots;  // slots not queued on the device; 5,000 when idle
    int32_t next_slot;   // the slot the next frame goes into
    std::mutex lock;     // around every change of free_slots
    HWAVEOUT device;     // null when opening failed
    WAVEFORMATEX format;
    // Every frame of the current pass is queued: once all slots are back, the pass has
    // been played.
    bool speech_queued;
    // A device error was shown since the last Play; later ones of that Play are not.
    bool error_shown;
    // Buffers handed back by the device since the last reset, for progress displays.
    std::atomic<int32_t> buffers_played;
};

extern WaveRing wave_ring;

// Selects 10000 instead of 8000 samples per second at the next audio_reopen.
extern bool high_rate;

// Once, when the window opens: headers, counts, the 8000 samples/s format, the default
// device, and the ring as the playback driver's frame sink.
void audio_init();
// Stops the sound, closes the device and opens it again at the rate high_rate selects.
void audio_reopen();
// Stops the sound and hands every buffer back; empties the FIFO; resets the synthesizer.
void audio_reset();
// Synthesizes the decoded frame into the next slot and queues it; false on a device error
// (shown once per Play in a message box captioned with the failing call).
bool submit_frame();
// Queues 200 samples made elsewhere (another playback model's) the same way.
bool submit_samples(const uint8_t* samples);
// The device's completion callback (MM_WOM_DONE: one more free slot).
void wave_done_callback(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
// Under the lock.
int32_t free_slots();
