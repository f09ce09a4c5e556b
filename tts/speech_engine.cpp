#include "tts/speech_engine.h"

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
