// SPDX-License-Identifier: GPL-3.0-or-later
#include "tts/speech_voices.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <espeak-ng/speak_lib.h>

#include "tts/speech_library.h"

namespace {

// Folds ASCII case for the comparisons below. The cast matters because std::tolower is undefined
// for a negative char, which a UTF-8 byte can be.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The languages of one voice: pairs of a priority byte and a name, ending in an empty name.
std::vector<std::string> languages_of(const espeak_VOICE& voice, std::vector<int>* priorities = nullptr) {
    std::vector<std::string> out;
    if (voice.languages == nullptr) return out;
    // `p` stands on a priority byte, so the name starts at p + 1 and the step adds 2 for that byte
    // and the terminator: for "en" it moves 4 bytes.
    for (const char* p = voice.languages; *p != '\0'; p += std::strlen(p + 1) + 2) {
        out.emplace_back(p + 1);
        if (priorities != nullptr) priorities->push_back(static_cast<unsigned char>(*p));
    }
    return out;
}

const char VARIANT_PREFIX[] = "!v/";

// `wanted` (without variant) as the library takes it, or empty.
std::string resolve_base(const std::string& wanted) {
    const std::string key = lower(wanted);
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (int i = 0; list != nullptr && list[i] != nullptr; i++) {
        const espeak_VOICE& v = *list[i];
        // A language match returns the language itself, not the voice, so it does not matter which
        // of several voices listing it comes first.
        for (const std::string& language : languages_of(v))
            if (lower(language) == key) return lower(language);
        if (v.identifier != nullptr && lower(v.identifier) == key) return v.identifier;
        // A display name is accepted as input but answered with the identifier, so a voice without
        // an identifier cannot be chosen by its name.
        if (v.name != nullptr && lower(v.name) == key && v.identifier != nullptr) return v.identifier;
    }
    return {};
}

// The comparison ignores case but the result keeps the library's own spelling; empty means no such
// variant.
std::string resolve_variant(const std::string& wanted) {
    const std::string key = lower(wanted);
    std::vector<SpeechVoice> voices;
    std::vector<std::string> variants;
    speech_list_locked(voices, variants);
    for (const std::string& v : variants)
        if (lower(v) == key) return v;
    return {};
}

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& s : items) out += (out.empty() ? "" : ", ") + s;
    return out;
}

}  // namespace

void speech_list_locked(std::vector<SpeechVoice>& voices, std::vector<std::string>& variants) {
    voices.clear();
    variants.clear();
    const espeak_VOICE** list = espeak_ListVoices(nullptr);
    for (int i = 0; list != nullptr && list[i] != nullptr; i++) {
        std::vector<int> priorities;
        std::vector<std::string> languages = languages_of(*list[i], &priorities);
        // The strings are copied here, so `voices` holds no pointer into the library's list when
        // that is asked for again below. A voice without languages gets an empty `language` and
        // sorts first.
        voices.push_back({languages.empty() ? std::string() : languages.front(), languages, priorities,
                          list[i]->name != nullptr ? list[i]->name : "",
                          list[i]->identifier != nullptr ? list[i]->identifier : ""});
    }
    std::sort(voices.begin(), voices.end(),
              [](const SpeechVoice& a, const SpeechVoice& b) { return a.language < b.language; });
    espeak_VOICE variant_filter{};
    // Variants are asked for separately, through the language name "variant".
    variant_filter.languages = "variant";
    list = espeak_ListVoices(&variant_filter);
    for (int i = 0; list != nullptr && list[i] != nullptr; i++) {
        const char* id = list[i]->identifier;
        // The prefix is cut off, so "!v/f3" is listed as "f3", the form a user types after '+'.
        // sizeof counts the terminator, hence the - 1.
        if (id != nullptr && std::strncmp(id, VARIANT_PREFIX, sizeof VARIANT_PREFIX - 1) == 0)
            variants.emplace_back(id + sizeof VARIANT_PREFIX - 1);
    }
    std::sort(variants.begin(), variants.end());
}

// The match is exact, including case. On equal priorities the strict comparison keeps the earlier
// voice. The result points into `voices`, so it is valid only while that vector is unchanged.
const SpeechVoice* speech_voice_for(const std::vector<SpeechVoice>& voices, const std::string& language) {
    const SpeechVoice* best = nullptr;
    int best_priority = 0;
    for (const SpeechVoice& v : voices)
        for (size_t i = 0; i < v.languages.size() && i < v.priorities.size(); i++)
            if (v.languages[i] == language && (best == nullptr || v.priorities[i] < best_priority)) {
                best = &v;
                best_priority = v.priorities[i];
            }
    return best;
}

// Splits at the first '+' and resolves both halves on their own: "en-US+f3" becomes "en-us" and
// "f3", joined again as "en-us+f3". `name` is written only on success and `error` only on failure.
bool speech_resolve_locked(const std::string& wanted, std::string& name, std::string& error) {
    const size_t plus = wanted.find('+');
    const std::string base = plus == std::string::npos ? wanted : wanted.substr(0, plus);
    const std::string variant = plus == std::string::npos ? std::string() : wanted.substr(plus + 1);
    // Only a request with a '+' gets the default language: "+f3" means "en+f3", while an empty
    // request is looked up as it is.
    std::string resolved = resolve_base(base.empty() && plus != std::string::npos ? "en" : base);
    std::string resolved_variant = variant.empty() ? std::string() : resolve_variant(variant);
    // A '+' demands a variant that resolves, so "en+" fails like an unknown variant does.
    if (!resolved.empty() && (plus == std::string::npos || !resolved_variant.empty())) {
        name = resolved + (resolved_variant.empty() ? "" : "+" + resolved_variant);
        return true;
    }
    std::vector<SpeechVoice> voices;
    std::vector<std::string> variants;
    speech_list_locked(voices, variants);
    // When both halves are unknown, the base voice is the one reported.
    if (resolved.empty()) {
        std::vector<std::string> languages;
        for (const SpeechVoice& v : voices) languages.insert(languages.end(), v.languages.begin(), v.languages.end());
        // Several voices can share a language, and std::unique drops only neighbouring duplicates,
        // so the sort has to come first.
        std::sort(languages.begin(), languages.end());
        languages.erase(std::unique(languages.begin(), languages.end()), languages.end());
        error = "unknown voice \"" + base + "\"; the voices are: " + joined(languages);
    } else {
        error = "unknown voice variant \"" + variant + "\"; the variants are: " + joined(variants);
    }
    return false;
}

bool speech_voices(std::vector<SpeechVoice>& voices, std::vector<std::string>& variants, std::string& error) {
    // Held until return, since speech_list_locked takes no lock itself. The mutex is not
    // recursive, so a caller already holding it must use speech_list_locked instead.
    SpeechLibraryLock library;
    // Cleared before the library is checked, so a failed start leaves no old entries behind.
    voices.clear();
    variants.clear();
    if (!library.ready(error)) return false;
    speech_list_locked(voices, variants);
    return true;
}
