// SPDX-License-Identifier: GPL-3.0-or-later
// Wave output: the operations of the system's wave-out interface that the audio ring
// uses, written for this program over SDL2 (or a headless device without sound).
//
// A device plays 8-bit unsigned mono PCM. Buffers are queued with their headers and
// played in order; each finished buffer is handed back through the callback, with
// MM_WOM_DONE, on the device's own thread. waveOutReset stops at once and hands back
// every queued buffer, on the calling thread, before it returns.
//
// Callback safety: the callback must not call any waveOut function. Every other
// function here is called from one thread (the window thread) only.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win_types.h"

using MMRESULT = uint32_t;

struct WaveOutDevice;
using HWAVEOUT = WaveOutDevice*;

struct WAVEFORMATEX {
    WORD wFormatTag;
    WORD nChannels;
    DWORD nSamplesPerSec;
    DWORD nAvgBytesPerSec;
    WORD nBlockAlign;
    WORD wBitsPerSample;
    WORD cbSize;
};

struct WAVEHDR {
    char* lpData;
    DWORD dwBufferLength;
    DWORD dwBytesRecorded;
    DWORD_PTR dwUser;
    DWORD dwFlags;
    DWORD dwLoops;
    WAVEHDR* lpNext;  // the device's queue link
    DWORD_PTR reserved;
};

using WAVEOUTPROC = void (*)(HWAVEOUT device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                             DWORD_PTR param2);

inline constexpr UINT WAVE_MAPPER = 0xFFFFFFFFu;
inline constexpr WORD WAVE_FORMAT_PCM = 1;
inline constexpr DWORD CALLBACK_FUNCTION = 0x00030000u;

inline constexpr DWORD WHDR_DONE = 0x01;
inline constexpr DWORD WHDR_PREPARED = 0x02;
inline constexpr DWORD WHDR_INQUEUE = 0x10;

inline constexpr UINT MM_WOM_OPEN = 0x3BB;
inline constexpr UINT MM_WOM_CLOSE = 0x3BC;
inline constexpr UINT MM_WOM_DONE = 0x3BD;  // 957

inline constexpr MMRESULT MMSYSERR_NOERROR = 0;
inline constexpr MMRESULT MMSYSERR_ERROR = 1;
inline constexpr MMRESULT MMSYSERR_BADDEVICEID = 2;
inline constexpr MMRESULT MMSYSERR_ALLOCATED = 4;
inline constexpr MMRESULT MMSYSERR_INVALHANDLE = 5;
inline constexpr MMRESULT MMSYSERR_NODRIVER = 6;
inline constexpr MMRESULT MMSYSERR_NOMEM = 7;
inline constexpr MMRESULT MMSYSERR_BADERRNUM = 9;
inline constexpr MMRESULT MMSYSERR_INVALPARAM = 11;
inline constexpr MMRESULT WAVERR_BADFORMAT = 32;
inline constexpr MMRESULT WAVERR_STILLPLAYING = 33;
inline constexpr MMRESULT WAVERR_UNPREPARED = 34;

// Opens the default device (WAVE_MAPPER) for the format, with `callback` (a WAVEOUTPROC
// passed as DWORD_PTR, flags CALLBACK_FUNCTION) and its instance data.
MMRESULT waveOutOpen(HWAVEOUT* device, UINT device_id, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags);
MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size);
MMRESULT waveOutReset(HWAVEOUT device);
MMRESULT waveOutClose(HWAVEOUT device);
// The text of a result code, Windows-1252, at most size - 1 characters.
MMRESULT waveOutGetErrorTextA(MMRESULT result, char* text, UINT size);

// Which device waveOutOpen opens from now on.
enum class WaveBackend {
    Sdl,       // the default sound device through SDL2
    Headless,  // no sound: buffers complete as if played
};
enum class HeadlessPace {
    Instant,   // a buffer completes as soon as it is queued
    Realtime,  // buffers complete at the pace of the sample rate
    Manual,    // buffers complete only through wave_out_headless_play
};
void wave_out_select(WaveBackend backend, HeadlessPace pace = HeadlessPace::Instant);

// Lets go of the sound system once every device is closed; the next waveOutOpen starts it
// again, reading its settings (such as SDL_AUDIODRIVER) anew.
void wave_out_shutdown();

// Why the last waveOutOpen failed, in the sound system's words ("" after a success).
const char* wave_out_open_error();

// The sample rate the device actually runs at (0 for no device).
DWORD wave_out_rate(HWAVEOUT device);

// Headless device: plays `samples` samples of the queue on the calling thread, which acts
// as the device's thread (Manual pace). Returns the number taken from queued buffers.
int wave_out_headless_play(HWAVEOUT device, int samples);
// Headless device: every sample taken from queued buffers is appended to `capture`
// (null stops it). Set before waveOutOpen.
void wave_out_headless_capture(std::vector<uint8_t>* capture);
