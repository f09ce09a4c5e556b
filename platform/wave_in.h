// SPDX-License-Identifier: GPL-3.0-or-later
// Wave input: the operations of the system's wave-in interface, written for this program
// over SDL2's capture of the default input device.
//
// The caller queues empty buffers with their headers (waveInAddBuffer); once started the
// device fills them in order with PCM samples of the opened format and hands each full
// buffer back through the callback, with MM_WIM_DATA and the header as param1, on the
// device's own thread; dwBytesRecorded says how much it holds. Samples that arrive while
// no buffer is queued are lost. waveInStop pauses and hands back the buffer being filled
// if it holds anything; waveInReset pauses and hands back every queued buffer. Both hand
// back on the calling thread before they return.
//
// Callback safety: the callback must not call any waveIn function. Every other function
// here is called from one thread only.
#pragma once

#include "platform/wave_out.h"

struct WaveInDevice;
using HWAVEIN = WaveInDevice*;

using WAVEINPROC = void (*)(HWAVEIN device, UINT message, DWORD_PTR instance, DWORD_PTR param1,
                            DWORD_PTR param2);

inline constexpr UINT MM_WIM_OPEN = 0x3BE;
inline constexpr UINT MM_WIM_CLOSE = 0x3BF;
inline constexpr UINT MM_WIM_DATA = 0x3C0;

// Opens the default input device (WAVE_MAPPER) for mono PCM of 8 or 16 bits (16-bit
// samples are signed, in the machine's byte order) at 4000..48000 samples/s.
MMRESULT waveInOpen(HWAVEIN* device, UINT device_id, const WAVEFORMATEX* format, DWORD_PTR callback,
                    DWORD_PTR instance, DWORD flags);
MMRESULT waveInPrepareHeader(HWAVEIN device, WAVEHDR* header, UINT size);
MMRESULT waveInUnprepareHeader(HWAVEIN device, WAVEHDR* header, UINT size);
MMRESULT waveInAddBuffer(HWAVEIN device, WAVEHDR* header, UINT size);
MMRESULT waveInStart(HWAVEIN device);
MMRESULT waveInStop(HWAVEIN device);
MMRESULT waveInReset(HWAVEIN device);
// Refused (WAVERR_STILLPLAYING) while buffers are queued.
MMRESULT waveInClose(HWAVEIN device);
// The text of a result code, Windows-1252, at most size - 1 characters.
MMRESULT waveInGetErrorTextA(MMRESULT result, char* text, UINT size);

// Why the last waveInOpen failed, in the sound system's words ("" after a success).
const char* wave_in_open_error();
