// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/sound_recorder.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "platform/wave_in.h"

namespace {

// The headers point into `pool`, so the object has to stay in place while the device is open.
// `handed_back` and `taken` are running totals, not slot numbers: their difference is the number
// of buffers waiting to be read.
struct Recorder {
    int16_t pool[RECORD_BUFFERS][RECORD_BUFFER_SAMPLES];
    WAVEHDR headers[RECORD_BUFFERS];
    HWAVEIN device = nullptr;
    // Buffers handed back by the device (its thread counts, the window thread reads).
    std::atomic<int64_t> handed_back{0};
    int64_t taken = 0;  // buffers taken in by recorder_poll
    bool running = false;
    float level = 0;
    std::vector<float> samples;
};

Recorder recorder;

// Runs on the device's thread and so only counts. The release pairs with the acquire in take_in,
// which makes the samples written before the count visible to the window thread.
void on_data(HWAVEIN, UINT message, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
    if (message == MM_WIM_DATA) recorder.handed_back.fetch_add(1, std::memory_order_release);
}

std::string reason_for(MMRESULT result) {
    char text[256];
    waveInGetErrorTextA(result, text, sizeof text);
    std::string reason = text;
    if (*wave_in_open_error()) reason += std::string(" (") + wave_in_open_error() + ")";
    return reason;
}

// Takes in every buffer handed back so far; queues them again while `requeue`.
void take_in(bool requeue) {
    const int64_t done = recorder.handed_back.load(std::memory_order_acquire);
    for (; recorder.taken < done; recorder.taken++) {
        // Buffers come back in the order they were queued, so the total gives the slot: with 32
        // buffers, taken = 33 is headers[1].
        WAVEHDR& h = recorder.headers[recorder.taken % RECORD_BUFFERS];
        const int16_t* data = reinterpret_cast<const int16_t*>(h.lpData);
        int count = static_cast<int>(h.dwBytesRecorded / sizeof(int16_t));
        int peak = 0;
        for (int i = 0; i < count; i++) {
            recorder.samples.push_back(data[i] / 32768.0f);
            peak = std::max(peak, std::abs(static_cast<int>(data[i])));
        }
        // A sample of -32768 has a peak of 32768, just over 1 after the division, hence the limit.
        // An empty buffer leaves the level as it was.
        if (count > 0) recorder.level = std::min(1.0f, peak / 32767.0f);
        if (requeue) waveInAddBuffer(recorder.device, &h, sizeof h);
    }
}

}  // namespace

bool recorder_start(std::string& error) {
    if (recorder.running) recorder_stop();
    recorder.samples.clear();
    recorder.level = 0;
    recorder.handed_back = 0;
    recorder.taken = 0;
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, RECORD_RATE, RECORD_RATE * 2, 2, 16, 0};
    MMRESULT result = waveInOpen(&recorder.device, WAVE_MAPPER, &format, reinterpret_cast<DWORD_PTR>(&on_data), 0,
                                 CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR) {
        error = reason_for(result);
        recorder.device = nullptr;
        return false;
    }
    for (int i = 0; i < RECORD_BUFFERS; i++) {
        WAVEHDR& h = recorder.headers[i];
        h = WAVEHDR{};
        h.lpData = reinterpret_cast<char*>(recorder.pool[i]);
        h.dwBufferLength = sizeof recorder.pool[i];
        waveInPrepareHeader(recorder.device, &h, sizeof h);
        waveInAddBuffer(recorder.device, &h, sizeof h);
    }
    waveInStart(recorder.device);
    recorder.running = true;
    return true;
}

void recorder_poll() {
    if (!recorder.running) return;
    take_in(true);
    if (recorder_seconds() >= RECORD_SECONDS_MAX) recorder_stop();
}

void recorder_stop() {
    if (!recorder.running) return;
    recorder.running = false;
    take_in(false);  // full buffers first, in their order
    waveInStop(recorder.device);
    take_in(false);  // the one being filled
    // Hands back the buffers still queued: a header cannot be unprepared, nor the device closed,
    // while the device holds them.
    waveInReset(recorder.device);
    recorder.taken = recorder.handed_back.load(std::memory_order_acquire);  // empty ones
    for (WAVEHDR& h : recorder.headers) waveInUnprepareHeader(recorder.device, &h, sizeof h);
    waveInClose(recorder.device);
    recorder.device = nullptr;
    size_t limit = static_cast<size_t>(RECORD_SECONDS_MAX * RECORD_RATE);
    // Whole buffers are taken in, so the take can pass the limit of 300 * 16000 = 4,800,000
    // samples; the excess is cut.
    if (recorder.samples.size() > limit) recorder.samples.resize(limit);
}

bool recorder_running() { return recorder.running; }
float recorder_level() { return recorder.level; }
// A reference to the live take: recorder_poll appends to it and recorder_start empties it, so
// pointers into it do not last.
const std::vector<float>& recorder_samples() { return recorder.samples; }
double recorder_seconds() { return static_cast<double>(recorder.samples.size()) / RECORD_RATE; }
