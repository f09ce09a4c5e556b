// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/wave_out.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "platform/cp1252.h"
#include "platform/wave_device.h"
#include "platform/wave_queue.h"

namespace {

// Plays queued wave buffers through one of two backends that share the WaveOutDevice base: SDL,
// whose audio thread asks for samples, or a headless device, which takes them on its own worker
// thread or on request. In both, samples leave the queue through pull. The settings below are read
// when a device is opened, so the backend, pace and capture must be chosen before waveOutOpen;
// later changes leave open devices as they are.
WaveBackend backend = WaveBackend::Sdl;
HeadlessPace pace = HeadlessPace::Instant;
std::vector<uint8_t>* capture = nullptr;
std::string open_error;

// ---- SDL2 --------------------------------------------------------------------------

struct SdlDevice final : WaveOutDevice {
    SDL_AudioDeviceID id = 0;
    // SDL opens a device paused, so the flag starts true and the first wake sets it running.
    bool paused = true;

    using WaveOutDevice::WaveOutDevice;
    ~SdlDevice() override {
        // The id is still 0 when opening failed. Otherwise closing waits for SDL's thread, so fill
        // cannot reach a device that is being destroyed.
        if (id) SDL_CloseAudioDevice(id);
    }
    void lock() override { SDL_LockAudioDevice(id); }
    void unlock() override { SDL_UnlockAudioDevice(id); }
    void wake() override {
        if (paused) {
            SDL_PauseAudioDevice(id, 0);
            paused = false;
        }
    }
    // Idle: no silence is produced while nothing is queued.
    void sleep() {
        SDL_PauseAudioDevice(id, 1);
        paused = true;
    }

    static void SDLCALL fill(void* self, Uint8* stream, int len) {
        static_cast<SdlDevice*>(self)->pull(stream, len);
    }
};

MMRESULT open_sdl(HWAVEOUT* out, const WAVEFORMATEX* format, WAVEOUTPROC callback, DWORD_PTR instance) {
    if (!wave_sdl_audio_ready(open_error)) return MMSYSERR_NODRIVER;
    auto* device = new SdlDevice(callback, instance);
    SDL_AudioSpec want{}, have{};
    want.freq = static_cast<int>(format->nSamplesPerSec);
    want.format = AUDIO_U8;
    want.channels = 1;
    want.samples = 256;  // 32 ms at 8000 samples/s
    want.callback = SdlDevice::fill;
    want.userdata = device;
    // The device opens paused, so fill cannot run before id and rate are set.
    device->id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device->id == 0) {
        open_error = SDL_GetError();
        delete device;
        return MMSYSERR_NODRIVER;
    }
    // No changes are allowed in the open call, so SDL converts as needed and this is the rate the
    // caller asked for.
    device->rate = static_cast<DWORD>(have.freq);
    *out = device;
    return MMSYSERR_NOERROR;
}

// ---- headless ----------------------------------------------------------------------

struct HeadlessDevice final : WaveOutDevice {
    // A plain mutex, not a recursive one: a thread that holds it must not call lock() again.
    std::mutex mutex;
    std::condition_variable_any queued;
    std::thread worker;
    bool stopping = false;
    HeadlessPace pace;
    std::vector<uint8_t>* capture;

    HeadlessDevice(WAVEOUTPROC callback, DWORD_PTR instance, HeadlessPace p, DWORD r, std::vector<uint8_t>* c)
        : WaveOutDevice(callback, instance), pace(p), capture(c) {
        rate = r;
        // Started last, because run reads the rate and the other members at once. With manual pace
        // there is no thread, and samples move only through wave_out_headless_play.
        if (pace != HeadlessPace::Manual) worker = std::thread([this] { run(); });
    }
    ~HeadlessDevice() override {
        {
            std::lock_guard<std::mutex> hold(mutex);
            // Set under the mutex, so the change cannot slip in between the worker's test of it
            // and its wait. The mutex is released before the join, since the worker needs it to
            // finish.
            stopping = true;
        }
        queued.notify_all();
        if (worker.joinable()) worker.join();
    }
    void lock() override { mutex.lock(); }
    void unlock() override { mutex.unlock(); }
    void wake() override { queued.notify_all(); }

    // With the lock held.
    int play(int samples) {
        uint8_t chunk[256];
        int total = 0;
        while (samples > 0) {
            // Larger requests go in pieces: 600 samples are taken as 256, 256 and 88.
            int n = samples < 256 ? samples : 256;
            int taken = pull(chunk, n);
            // Only the samples really taken are captured, not the rest of the chunk.
            if (capture) capture->insert(capture->end(), chunk, chunk + taken);
            total += taken;
            samples -= n;
            // A short piece means the queue ran dry, so asking again would bring nothing.
            if (taken < n) break;
        }
        return total;
    }

    void run() {
        using clock = std::chrono::steady_clock;
        std::unique_lock<std::mutex> hold(mutex);
        auto due = clock::now();
        while (!stopping) {
            int taken = play(200);
            if (taken == 0) {
                // A wake-up with nothing queued does no harm: the loop tests stopping, plays 0
                // samples and waits again.
                queued.wait(hold);
                // Restarts the clock after idling; otherwise the next sounds would rush to catch
                // up with the silent time.
                due = clock::now();
                continue;
            }
            if (pace == HeadlessPace::Realtime) {
                // Adds to the previous deadline rather than to the current time, so delays do not
                // pile up. 200 samples at 8000 samples/s add 25000 microseconds.
                due += std::chrono::microseconds(int64_t{taken} * 1000000 / rate);
                // The mutex is free during the sleep, so other threads can queue or reset
                // meanwhile.
                hold.unlock();
                std::this_thread::sleep_until(due);
                hold.lock();
            }
        }
    }
};

// Narrower than wave input: 8-bit mono only, which is why open_sdl can fix the sample format.
bool format_ok(const WAVEFORMATEX* f) {
    return f && f->wFormatTag == WAVE_FORMAT_PCM && f->nChannels == 1 && f->wBitsPerSample == 8 &&
           f->nBlockAlign == 1 && f->nSamplesPerSec >= 4000 && f->nSamplesPerSec <= 48000;
}

}  // namespace

void wave_out_select(WaveBackend b, HeadlessPace p) {
    backend = b;
    pace = p;
}

// The device keeps this pointer and appends from its worker, so the vector must outlive the
// device. Null turns capture off.
void wave_out_headless_capture(std::vector<uint8_t>* c) { capture = c; }

const char* wave_out_open_error() { return open_error.c_str(); }

void wave_out_shutdown() {
    // A later open starts the subsystem again through wave_sdl_audio_ready.
    if (SDL_WasInit(SDL_INIT_AUDIO)) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

DWORD wave_out_rate(HWAVEOUT device) { return device ? device->rate : 0; }

MMRESULT waveOutOpen(HWAVEOUT* out, UINT device_id, const WAVEFORMATEX* format, DWORD_PTR callback,
                     DWORD_PTR instance, DWORD flags) {
    // Cleared before the argument checks, so a refusal there leaves it empty and only SDL's
    // failures fill it.
    open_error.clear();
    if (MMRESULT refused = wave_open_check(out, device_id, format_ok(format), callback, flags)) return refused;
    auto proc = reinterpret_cast<WAVEOUTPROC>(callback);
    if (backend == WaveBackend::Headless) {
        *out = new HeadlessDevice(proc, instance, pace, format->nSamplesPerSec, capture);
        return MMSYSERR_NOERROR;
    }
    return open_sdl(out, format, proc, instance);
}

MMRESULT waveOutPrepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
    return wave_header_prepare(device, header, size);
}

MMRESULT waveOutUnprepareHeader(HWAVEOUT device, WAVEHDR* header, UINT size) {
    return wave_header_unprepare(device, header, size);
}

MMRESULT waveOutWrite(HWAVEOUT device, WAVEHDR* header, UINT size) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (header == nullptr || size < sizeof(WAVEHDR)) return MMSYSERR_INVALPARAM;
    return device->write(header);
}

MMRESULT waveOutReset(HWAVEOUT device) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    MMRESULT result = device->reset();
    // The cast gives null for a headless device, which has no SDL stream to pause. The next wake
    // resumes playback.
    if (auto* sdl = dynamic_cast<SdlDevice*>(device)) sdl->sleep();
    return result;
}

MMRESULT waveOutClose(HWAVEOUT device) {
    if (device == nullptr) return MMSYSERR_INVALHANDLE;
    if (device->busy()) return WAVERR_STILLPLAYING;
    // The virtual destructor does the backend's part: closing the SDL device or stopping and
    // joining the worker.
    delete device;
    return MMSYSERR_NOERROR;
}

int wave_out_headless_play(HWAVEOUT device, int samples) {
    auto* headless = dynamic_cast<HeadlessDevice*>(device);
    if (headless == nullptr) return 0;
    // play expects the mutex to be held, as a worker may be using the same queue.
    std::lock_guard<std::mutex> hold(headless->mutex);
    return headless->play(samples);
}

MMRESULT waveOutGetErrorTextA(MMRESULT result, char* text, UINT size) {
    const char* message = nullptr;
    switch (result) {
    case MMSYSERR_NOERROR: message = CP1252("Aucune erreur."); break;
    case MMSYSERR_ERROR: message = CP1252("Erreur non précisée."); break;
    case MMSYSERR_BADDEVICEID: message = CP1252("L'identifiant du périphérique est hors limites."); break;
    case MMSYSERR_ALLOCATED: message = CP1252("Le périphérique est déjà utilisé."); break;
    case MMSYSERR_INVALHANDLE: message = CP1252("Le périphérique audio n'est pas ouvert."); break;
    case MMSYSERR_NODRIVER: message = CP1252("Aucun périphérique audio utilisable."); break;
    case MMSYSERR_NOMEM: message = CP1252("Mémoire insuffisante."); break;
    case MMSYSERR_INVALPARAM: message = CP1252("Paramètre non valide."); break;
    case WAVERR_BADFORMAT: message = CP1252("Format audio non pris en charge."); break;
    case WAVERR_STILLPLAYING: message = CP1252("Ce tampon est encore en file d'attente."); break;
    case WAVERR_UNPREPARED: message = CP1252("Ce tampon n'a pas été préparé."); break;
    default: break;
    }
    if (text == nullptr || size == 0) return MMSYSERR_INVALPARAM;
    if (message == nullptr) {
        // An unknown code still gives the caller a text to show, and the result tells that it was
        // not recognised.
        std::snprintf(text, size, "%s", CP1252("Code d'erreur inconnu."));
        return MMSYSERR_BADERRNUM;
    }
    // Cuts to the buffer and always ends it: with size 8, "Aucune erreur." becomes its first 7
    // characters and a NUL.
    std::snprintf(text, size, "%s", message);
    return MMSYSERR_NOERROR;
}
