// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wave_in.h"

#include <SDL.h>

#include <cstring>
#include <string>

#include "platform/wave_device.h"

// Records from SDL's default capture device into a linked queue of caller-owned buffers.
// waveInAddBuffer appends at the tail, SDL's thread fills the head through push, and
// hand_back_head unlinks a buffer and reports it to the callback. The device lock guards the queue
// and the header flags on both threads. Headers are prepared, then queued, and the queue must be
// empty before the device can be closed; waveInReset empties it.
struct WaveInDevice {
    SDL_AudioDeviceID id = 0;
    WAVEINPROC callback = nullptr;
    DWORD_PTR instance = 0;
    WAVEHDR* head = nullptr;
    WAVEHDR* tail = nullptr;

    void lock() { SDL_LockAudioDevice(id); }
    void unlock() { SDL_UnlockAudioDevice(id); }

    // With the lock held.
    void hand_back_head() {
        // The header is unlinked and its flags are final before the callback runs, so the callback
        // sees a finished buffer. WHDR_PREPARED is kept, which lets the buffer be queued again
        // without a new prepare.
        WAVEHDR* done = head;
        head = done->lpNext;
        if (!head) tail = nullptr;
        done->dwFlags = (done->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
        done->lpNext = nullptr;
        if (callback) callback(this, MM_WIM_DATA, instance, reinterpret_cast<DWORD_PTR>(done), 0);
    }

    // The device's thread, with the lock held by SDL.
    void push(const Uint8* data, int length) {
        while (length > 0 && head) {
            DWORD room = head->dwBufferLength - head->dwBytesRecorded;
            // One delivery can span buffers: with 900 of 1000 bytes recorded and 512 arriving, 100
            // complete this buffer and 412 go to the next, if there is one.
            DWORD n = room < static_cast<DWORD>(length) ? room : static_cast<DWORD>(length);
            std::memcpy(head->lpData + head->dwBytesRecorded, data, n);
            head->dwBytesRecorded += n;
            data += n;
            length -= static_cast<int>(n);
            if (head->dwBytesRecorded >= head->dwBufferLength) hand_back_head();
        }
    }

    static void SDLCALL fill(void* self, Uint8* stream, int len) { static_cast<WaveInDevice*>(self)->push(stream, len); }
};

namespace {

std::string open_error;

// A null format is refused here, so waveInOpen can read the format freely after its checks. The
// block size must be 1 byte for 8 bits and 2 for 16.
bool format_ok(const WAVEFORMATEX* f) {
    return f && f->wFormatTag == WAVE_FORMAT_PCM && f->nChannels == 1 &&
           (f->wBitsPerSample == 8 || f->wBitsPerSample == 16) && f->nBlockAlign == f->wBitsPerSample / 8 &&
           f->nSamplesPerSec >= 4000 && f->nSamplesPerSec <= 48000;
}

}  // namespace

// The pointer holds only until the next waveInOpen, which changes the string.
const char* wave_in_open_error() { return open_error.c_str(); }

MMRESULT waveInOpen(HWAVEIN* out, UINT device_id, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags) {
    open_error.clear();
    if (MMRESULT refused = wave_open_check(out, device_id, format_ok(format), callback, flags)) return refused;
    if (!wave_sdl_audio_ready(open_error)) return MMSYSERR_NODRIVER;
    auto* device = new WaveInDevice;
    device->callback = reinterpret_cast<WAVEINPROC>(callback);
    device->instance = instance;
    SDL_AudioSpec want{}, have{};
    want.freq = static_cast<int>(format->nSamplesPerSec);
    want.format = format->wBitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    want.channels = 1;
    // 512 samples a delivery is 64 ms at 8000 samples/s.
    want.samples = 512;
    want.callback = WaveInDevice::fill;
    want.userdata = device;
    // Without change flags SDL converts to exactly the format asked for.
    device->id = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
    if (device->id == 0) {
        open_error = SDL_GetError();
        delete device;
        return MMSYSERR_NODRIVER;
    }
    *out = device;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInPrepareHeader(HWAVEIN device, WAVEHDR* header, UINT size) {
    return wave_header_prepare(device, header, size);
}

MMRESULT waveInUnprepareHeader(HWAVEIN device, WAVEHDR* header, UINT size) {
    return wave_header_unprepare(device, header, size);
}

MMRESULT waveInAddBuffer(HWAVEIN device, WAVEHDR* header, UINT size) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR) || header->dwBufferLength == 0) return MMSYSERR_INVALPARAM;
    device->lock();
    MMRESULT refused = !(header->dwFlags & WHDR_PREPARED) ? WAVERR_UNPREPARED
                       : (header->dwFlags & WHDR_INQUEUE) ? WAVERR_STILLPLAYING
                                                          : MMSYSERR_NOERROR;
    if (refused == MMSYSERR_NOERROR) {
        // Clearing WHDR_DONE lets a buffer that came back before go round again. Header and data
        // must stay alive until they are handed back.
        header->dwFlags = (header->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
        header->dwBytesRecorded = 0;
        header->lpNext = nullptr;
        if (device->tail)
            device->tail->lpNext = header;
        else
            device->head = header;
        device->tail = header;
    }
    device->unlock();
    return refused;
}

MMRESULT waveInStart(HWAVEIN device) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    SDL_PauseAudioDevice(device->id, 0);
    return MMSYSERR_NOERROR;
}

MMRESULT waveInStop(HWAVEIN device) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    // Pausing comes first, so SDL delivers no more samples while the queue is tidied up.
    SDL_PauseAudioDevice(device->id, 1);
    device->lock();
    // Buffers fill in order, so just the head can be partly full. Empty ones stay queued for a
    // later start.
    if (device->head && device->head->dwBytesRecorded > 0) device->hand_back_head();
    device->unlock();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInReset(HWAVEIN device) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    SDL_PauseAudioDevice(device->id, 1);
    device->lock();
    while (device->head) device->hand_back_head();
    device->unlock();
    return MMSYSERR_NOERROR;
}

MMRESULT waveInClose(HWAVEIN device) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    device->lock();
    // Once this is false it stays so, as SDL's thread only removes buffers and the other calls
    // share one thread.
    bool queued = device->head != nullptr;
    device->unlock();
    if (queued) return WAVERR_STILLPLAYING;
    // SDL waits for its audio thread here, so push cannot run on the deleted device. The lock must
    // be released by then.
    SDL_CloseAudioDevice(device->id);
    delete device;
    return MMSYSERR_NOERROR;
}

MMRESULT waveInGetErrorTextA(MMRESULT result, char* text, UINT size) { return waveOutGetErrorTextA(result, text, size); }
