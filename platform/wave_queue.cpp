// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wave_queue.h"

#include <cstring>

// Links the caller's header into the queue without copying it, so the header must stay in place
// until it is handed back. A refused header keeps its flags and is not queued.
MMRESULT WaveOutDevice::write(WAVEHDR* header) {
    lock();
    MMRESULT refused = !(header->dwFlags & WHDR_PREPARED) ? WAVERR_UNPREPARED
                       : (header->dwFlags & WHDR_INQUEUE) ? WAVERR_STILLPLAYING
                                                          : MMSYSERR_NOERROR;
    if (refused != MMSYSERR_NOERROR) {
        unlock();
        return refused;
    }
    header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
    header->lpNext = nullptr;
    if (m_tail)
        m_tail->lpNext = header;
    else
        m_head = header;
    m_tail = header;
    unlock();
    wake();
    return MMSYSERR_NOERROR;
}

void WaveOutDevice::hand_back(WAVEHDR* header) {
    // Flags and link are settled before the callback, which therefore sees a finished header. It
    // runs with the device lock held.
    header->dwFlags = (header->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    header->lpNext = nullptr;
    if (m_callback) m_callback(this, MM_WOM_DONE, m_instance, reinterpret_cast<DWORD_PTR>(header), 0);
}

MMRESULT WaveOutDevice::reset() {
    lock();
    WAVEHDR* h = m_head;
    m_head = m_tail = nullptr;
    m_offset = 0;
    while (h) {
        // hand_back clears lpNext, so the link is read first.
        WAVEHDR* next = h->lpNext;
        hand_back(h);
        h = next;
    }
    unlock();
    return MMSYSERR_NOERROR;
}

bool WaveOutDevice::busy() {
    lock();
    bool queued = m_head != nullptr;
    unlock();
    return queued;
}

int WaveOutDevice::pull(uint8_t* out, int count) {
    int taken = 0;
    while (taken < count && m_head) {
        DWORD left = m_head->dwBufferLength - m_offset;
        // Limits the copy to the head buffer: with 200 wanted and 50 left in it, 50 are copied and
        // the loop seeks the other 150 in the next.
        DWORD n = left < static_cast<DWORD>(count - taken) ? left : static_cast<DWORD>(count - taken);
        std::memcpy(out + taken, m_head->lpData + m_offset, n);
        taken += static_cast<int>(n);
        m_offset += n;
        // A buffer of length 0 passes this test too, so it is handed back without samples and
        // cannot stall the loop.
        if (m_offset >= m_head->dwBufferLength) {
            WAVEHDR* done = m_head;
            m_head = done->lpNext;
            if (!m_head) m_tail = nullptr;
            m_offset = 0;
            hand_back(done);
        }
    }
    if (taken < count) std::memset(out + taken, 128, static_cast<size_t>(count - taken));
    return taken;
}
