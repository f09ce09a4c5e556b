// SPDX-License-Identifier: GPL-3.0-or-later
// Speech from text through libespeak-ng, into memory at the library's own rate.
//
// The library keeps one global state (voice, parameters, output buffers). It is
// initialised once, on first use, in its synchronous mode with a sample callback; every
// call below holds one lock for as long as it uses the library, so they may be made from
// any thread.
#pragma once

#include <string>
#include <vector>

struct VoiceOptions {
    std::string voice = "en";  // a language as the library lists it ("en", "en-us", "fr"), "+variant" after it
    int speed = 175;           // words per minute, 80..450
    int pitch = 50;            // base pitch, 0..100
    int pitch_range = 50;      // 0 monotone .. 100
    int word_gap = 0;          // pause added between words, in 10 ms at the normal speed, 0..100
};

inline constexpr int SPEECH_SPEED_MIN = 80, SPEECH_SPEED_MAX = 450;
inline constexpr int SPEECH_PITCH_MAX = 100, SPEECH_WORD_GAP_MAX = 100;
// Longest speech one call makes; a chain of 65,536 bytes holds less.
inline constexpr int SPEECH_SECONDS_MAX = 600;

// The library's speech for `text`, read as words only (no markup, no phoneme input,
// control characters replaced), as 16-bit samples at `rate` samples/s. False with a
// one-line reason when the library cannot start, the voice is unknown (the reason lists
// the voices), an option is out of range or the speech would pass SPEECH_SECONDS_MAX.
bool speech_synthesize(const std::string& text, const VoiceOptions& options, std::vector<short>& samples, int& rate,
                       std::string& error);

// The library's phonemes (its own ASCII names) for `text` in `voice`, clauses separated by
// spaces: what it will say, numbers and abbreviations spelled out by its own rules.
bool speech_phonemes(const std::string& text, const std::string& voice, std::string& phonemes, std::string& error);
