// SPDX-License-Identifier: GPL-3.0-or-later
#include "tts/speech_engine.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include "tts/speech_library.h"
#include "tts/speech_text.h"
#include "tts/speech_voices.h"

namespace {

std::mutex library_mutex;
bool library_tried = false;
std::string library_error;  // empty once the library runs
int library_rate = 0;

std::string status_text(espeak_ng_STATUS status) {
    char text[512] = {};
    espeak_ng_GetStatusCodeMessage(status, text, sizeof text);
    return text;
}

// Runs on the synthesizing thread, inside espeak_ng_Synthesize. Returning 1 stops it.
int on_samples(short* wave, int count, espeak_EVENT* events) {
    auto* sink = events != nullptr ? static_cast<SpeechSink*>(events->user_data) : nullptr;
    if (sink == nullptr || sink->samples == nullptr || wave == nullptr || count <= 0) return 0;
    if (sink->samples->size() + static_cast<size_t>(count) > sink->limit) {
        sink->too_long = true;
        return 1;
    }
    sink->samples->insert(sink->samples->end(), wave, wave + count);
    return 0;
}

void start_library() {
    library_tried = true;
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    espeak_ng_STATUS status = espeak_ng_Initialize(&context);
    espeak_ng_ClearErrorContext(&context);
    if (status != ENS_OK) {
        library_error = "the speech library cannot start (is espeak-ng-data installed?): " + status_text(status);
        return;
    }
    status = espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr);
    if (status != ENS_OK) {
        library_error = "the speech library cannot start: " + status_text(status);
        return;
    }
    espeak_SetSynthCallback(on_samples);
    library_rate = espeak_ng_GetSampleRate();
}

bool in_range(int value, int low, int high, const char* what, std::string& error) {
    if (value >= low && value <= high) return true;
    error = std::string(what) + " " + std::to_string(value) + " is outside " + std::to_string(low) + ".." +
            std::to_string(high);
    return false;
}

}  // namespace

SpeechLibraryLock::SpeechLibraryLock() : m_lock(library_mutex) {
    if (!library_tried) start_library();
}

bool SpeechLibraryLock::ready(std::string& error) const {
    if (library_error.empty()) return true;
    error = library_error;
    return false;
}

namespace {

// One synthesis with the library as it stands; the lock is held.
bool synthesize_locked(const std::string& text, const VoiceOptions& options, const std::string& voice,
                       std::vector<short>& samples, std::string& error) {
    espeak_ng_STATUS status = espeak_ng_SetVoiceByName(voice.c_str());
    if (status != ENS_OK) {
        error = "voice \"" + options.voice + "\": " + status_text(status);
        return false;
    }
    espeak_ng_SetParameter(espeakRATE, options.speed, 0);
    espeak_ng_SetParameter(espeakPITCH, options.pitch, 0);
    espeak_ng_SetParameter(espeakRANGE, options.pitch_range, 0);
    espeak_ng_SetParameter(espeakWORDGAP, options.word_gap, 0);

    const std::string plain = speech_plain_text(text);
    SpeechSink sink{&samples, static_cast<size_t>(library_rate) * SPEECH_SECONDS_MAX, false};
    // UTF-8 text and nothing else: no markup, no phoneme input.
    status = espeak_ng_Synthesize(plain.c_str(), plain.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                                  &sink);
    if (sink.too_long) {
        samples.clear();
        error = "the text makes more than " + std::to_string(SPEECH_SECONDS_MAX) + " s of speech";
        return false;
    }
    if (status != ENS_OK) {
        samples.clear();
        error = "the speech library failed: " + status_text(status);
        return false;
    }
    return true;
}

bool write_all(int fd, const void* data, size_t size) {
    const char* at = static_cast<const char*>(data);
    while (size > 0) {
        ssize_t n = ::write(fd, at, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        at += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// What a synthesis child sends back: ok, the reason's length, the samples' count, then
// the reason and the samples.
struct ChildHeader {
    uint32_t ok = 0;
    uint32_t error_size = 0;
    uint64_t samples = 0;
};

constexpr int SYNTHESIS_ATTEMPTS = 3;
// Longest silence of a child before it counts as stopped: a synthesis sends everything at
// its end, and the longest speech (SPEECH_SECONDS_MAX) takes a few seconds to make.
constexpr int CHILD_SILENCE_MS = 20000;

// Runs one synthesis in a child process and collects what it sends. False (with the
// reason) when no child can be started; `stalled` when it had to be ended.
bool synthesize_in_child(const std::string& text, const VoiceOptions& options, const std::string& voice,
                         std::string& reply, int& status, bool& stalled, std::string& error) {
    reply.clear();
    stalled = false;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        error = std::string("the speech library cannot run: ") + std::strerror(errno);
        return false;
    }
    pid_t child = ::fork();
    if (child < 0) {
        error = std::string("the speech library cannot run: ") + std::strerror(errno);
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (child == 0) {
        ::close(fds[0]);
        // The speech library draws from the C library's generator (rand): it starts here as
        // in a fresh program. Nothing of this system draws from it.
        std::srand(1);
        std::vector<short> made;
        std::string reason;
        ChildHeader header;
        header.ok = synthesize_locked(text, options, voice, made, reason) ? 1 : 0;
        header.error_size = static_cast<uint32_t>(reason.size());
        header.samples = made.size();
        bool sent = write_all(fds[1], &header, sizeof header) && write_all(fds[1], reason.data(), reason.size()) &&
                    write_all(fds[1], made.data(), made.size() * sizeof(short));
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    char block[65536];
    for (;;) {
        pollfd ready{fds[0], POLLIN, 0};
        int polled = ::poll(&ready, 1, CHILD_SILENCE_MS);
        if (polled < 0 && errno == EINTR) continue;
        if (polled == 0) {
            stalled = true;
            ::kill(child, SIGKILL);
            break;
        }
        ssize_t n = ::read(fds[0], block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        reply.append(block, static_cast<size_t>(n));
    }
    ::close(fds[0]);
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return true;
}

}  // namespace

// The library carries state from one synthesis to the next (the wave generator's phase
// and sample count, the pitch flutter) and draws on the standard random generator: the same text would not
// give the same samples twice. Each synthesis runs in a child process, from the state the
// library had once started, and sends its samples back through a pipe; the parent's
// library is never used for synthesis and stays in that state.
bool speech_synthesize(const std::string& text, const VoiceOptions& options, std::vector<short>& samples, int& rate,
                       std::string& error) {
    samples.clear();
    if (!in_range(options.speed, SPEECH_SPEED_MIN, SPEECH_SPEED_MAX, "speed", error) ||
        !in_range(options.pitch, 0, SPEECH_PITCH_MAX, "pitch", error) ||
        !in_range(options.pitch_range, 0, SPEECH_PITCH_MAX, "pitch range", error) ||
        !in_range(options.word_gap, 0, SPEECH_WORD_GAP_MAX, "word gap", error))
        return false;
    SpeechLibraryLock library;
    std::string voice;
    if (!library.ready(error) || !speech_resolve_locked(options.voice, voice, error)) return false;
    std::string reply;
    int status = 0;
    bool stalled = true;
    // A child that stops sending (it never should; a lock another thread of this process
    // held as it forked would do it) is ended and the synthesis made again: it gives the
    // same samples.
    for (int attempt = 0; attempt < SYNTHESIS_ATTEMPTS && stalled; attempt++)
        if (!synthesize_in_child(text, options, voice, reply, status, stalled, error)) return false;
    if (stalled) {
        error = "the speech library stopped answering";
        return false;
    }
    ChildHeader header;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || reply.size() < sizeof header) {
        error = "the speech library stopped before the end of the text";
        return false;
    }
    std::memcpy(&header, reply.data(), sizeof header);
    if (reply.size() != sizeof header + header.error_size + header.samples * sizeof(short)) {
        error = "the speech library stopped before the end of the text";
        return false;
    }
    if (header.ok == 0) {
        error.assign(reply, sizeof header, header.error_size);
        return false;
    }
    samples.resize(header.samples);
    std::memcpy(samples.data(), reply.data() + sizeof header + header.error_size, header.samples * sizeof(short));
    rate = library_rate;
    return true;
}

bool speech_phonemes(const std::string& text, const std::string& voice, std::string& phonemes, std::string& error) {
    phonemes.clear();
    SpeechLibraryLock library;
    std::string name;
    if (!library.ready(error) || !speech_resolve_locked(voice, name, error)) return false;
    espeak_ng_STATUS status = espeak_ng_SetVoiceByName(name.c_str());
    if (status != ENS_OK) {
        error = "voice \"" + voice + "\": " + status_text(status);
        return false;
    }
    const std::string plain = speech_plain_text(text);
    const void* at = plain.c_str();
    while (at != nullptr) {
        const char* clause = espeak_TextToPhonemes(&at, espeakCHARS_UTF8, 0);
        if (clause == nullptr) break;
        if (!phonemes.empty() && *clause != '\0') phonemes += ' ';
        phonemes += clause;
    }
    return true;
}
