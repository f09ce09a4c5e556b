// SPDX-License-Identifier: GPL-3.0-or-later
// The part of a wave output device that every backend shares: the queue of headers, the
// header flags, and the hand-back of finished buffers through the callback.
#pragma once

#include "platform/wave_out.h"

struct WaveOutDevice {
    WaveOutDevice(WAVEOUTPROC callback, DWORD_PTR instance) : m_callback(callback), m_instance(instance) {}
    virtual ~WaveOutDevice() = default;

    MMRESULT write(WAVEHDR* header);
    MMRESULT reset();
    bool busy();  // buffers are queued

    // Fills out[0..count-1] from the queue, 128 (silence) after its end; hands back every
    // buffer it finishes. Returns the number of samples taken from buffers. The caller
    // holds the device lock.
    int pull(uint8_t* out, int count);

    DWORD rate = 0;

    virtual void lock() = 0;
    virtual void unlock() = 0;
    // A buffer was queued: make sure the device runs.
    virtual void wake() {}

  private:
    void hand_back(WAVEHDR* header);

    WAVEOUTPROC m_callback;
    DWORD_PTR m_instance;
    WAVEHDR* m_head = nullptr;
    WAVEHDR* m_tail = nullptr;
    DWORD m_offset = 0;  // samples of the head buffer already played
};
