// SPDX-License-Identifier: GPL-3.0-or-later
// What the wave input and output devices share (internal to platform/): bringing up SDL's
// audio and the prepared flag of a header.
#pragma once

#include <string>

#include "platform/wave_out.h"

// SDL's audio subsystem is up, started here if need be. False, with SDL's message in
// `error`, when it cannot start.
bool wave_sdl_audio_ready(std::string& error);

// The argument checks of an open call, in their order: no handle to fill, a device other
// than the first, a format the device does not take (`format_ok` false), a callback of
// another kind. Sets *out to null first.
template <class Handle>
MMRESULT wave_open_check(Handle* out, UINT device_id, bool format_ok, DWORD_PTR callback, DWORD flags) {
    if (out == nullptr) return MMSYSERR_INVALPARAM;
    *out = nullptr;
    if (device_id != WAVE_MAPPER && device_id != 0) return MMSYSERR_BADDEVICEID;
    if (!format_ok) return WAVERR_BADFORMAT;
    if (callback != 0 && (flags & CALLBACK_FUNCTION) != CALLBACK_FUNCTION) return MMSYSERR_INVALPARAM;
    return MMSYSERR_NOERROR;
}

// The prepare and unprepare calls of a device with lock() and unlock(); a header still
// queued stays prepared.
template <class Device>
MMRESULT wave_header_prepare(Device* device, WAVEHDR* header, UINT size) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || header->lpData == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    device->lock();
    header->dwFlags |= WHDR_PREPARED;
    device->unlock();
    return MMSYSERR_NOERROR;
}

template <class Device>
MMRESULT wave_header_unprepare(Device* device, WAVEHDR* header, UINT size) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    device->lock();
    MMRESULT result = MMSYSERR_NOERROR;
    if (header->dwFlags & WHDR_INQUEUE)
        result = WAVERR_STILLPLAYING;
    else
        header->dwFlags &= ~WHDR_PREPARED;
    device->unlock();
    return result;
}
