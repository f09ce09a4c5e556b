// SPDX-License-Identifier: GPL-3.0-or-later
// The voices the speech library has.
#pragma once

#include <string>
#include <vector>

struct SpeechVoice {
    std::string language;    // "en-us": what a user types
    std::vector<std::string> languages;  // every language the voice is listed for, "en-us" and "en"
    std::vector<int> priorities;         // for each language: lower is the library's better choice
    std::string name;        // "English_(America)"
    std::string identifier;  // "gmw/en-US": the voice file
};

// Every voice, sorted by language, and every variant ("f3", "klatt", ...), sorted. Empty
// with a reason when the library cannot start.
bool speech_voices(std::vector<SpeechVoice>& voices, std::vector<std::string>& variants, std::string& error);

// The voice the library takes for `language` among `voices`: the one listed for it with
// the lowest priority; null when none is.
const SpeechVoice* speech_voice_for(const std::vector<SpeechVoice>& voices, const std::string& language);

// Used by the engine with its lock held: the list, and `wanted` ("fr", "en-US+f3", "+f3")
// checked against it and turned into the name the library takes ("fr", "en-us+f3",
// "en+f3"). Only names from the lists reach the library, never a path.
void speech_list_locked(std::vector<SpeechVoice>& voices, std::vector<std::string>& variants);
bool speech_resolve_locked(const std::string& wanted, std::string& name, std::string& error);
