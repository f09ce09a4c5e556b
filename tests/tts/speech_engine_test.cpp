// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <thread>

#include "tts/speech_engine.h"
#include "tts/speech_voices.h"

namespace {

// Failures here are non-fatal, so the caller goes on with whatever samples came back. The rate
// check matters to the rest of the tests: longest_pause, median_pitch and the length limits all
// take 22050 samples as one second.
std::vector<short> speak(const std::string& text, const VoiceOptions& options = {}) {
    std::vector<short> samples;
    int rate = 0;
    std::string error;
    EXPECT_TRUE(speech_synthesize(text, options, samples, rate, error)) << text << ": " << error;
    EXPECT_EQ(rate, 22050);
    return samples;
}

VoiceOptions voice(const std::string& name) {
    VoiceOptions options;
    options.voice = name;
    return options;
}

// Inside this helper the parameter hides the function voice(), so the name goes to speech_phonemes
// as a plain string.
std::string phonemes(const std::string& text, const std::string& voice = "en") {
    std::string out, error;
    EXPECT_TRUE(speech_phonemes(text, voice, out, error)) << error;
    return out;
}

// Seconds of the longest stretch of near-silence (|s| < 1% of full scale) at 22050/s.
double longest_pause(const std::vector<short>& s) {
    // run counts the quiet samples in a row and drops to 0 at the first loud one. The limit of 328
    // is 1% of 32768, rounded up.
    size_t run = 0, longest = 0;
    for (short v : s) {
        run = std::abs(v) < 328 ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest / 22050.0;
}

// Root mean square over from..to, with to excluded. The sum is kept in double because squares of
// 16-bit samples would soon overflow an int. An empty range divides 0 by 0, so callers need at
// least one sample for a usable result.
double rms(const std::vector<short>& s, size_t from, size_t to) {
    double sum = 0;
    for (size_t i = from; i < to; i++) sum += double(s[i]) * s[i];
    return std::sqrt(sum / double(to - from));
}

// Median pitch in Hz of the loud 1024-sample blocks: the best autocorrelation lag for
// 50..400 Hz.
double median_pitch(const std::vector<short>& s) {
    std::vector<double> found;
    // The level of the whole recording is the threshold: blocks below it, such as pauses and weak
    // consonants, do not vote.
    const double loud = rms(s, 0, s.size());
    // Each block needs 2048 samples although only 1024 are compared, because s[i + lag] reads up
    // to 441 samples past the block's end. A shorter tail is left out.
    for (size_t at = 0; at + 2048 <= s.size(); at += 1024) {
        if (rms(s, at, at + 1024) < loud) continue;
        int best = 0;
        double best_r = 0;
        // A lag is a period in samples: 22050 / 55 is about 401 Hz and 22050 / 441 is 50 Hz.
        for (int lag = 55; lag <= 441; lag++) {
            double r = 0, e0 = 0, e1 = 0;
            for (size_t i = at; i < at + 1024; i++) {
                r += double(s[i]) * s[i + lag];
                e0 += double(s[i]) * s[i];
                e1 += double(s[i + lag]) * s[i + lag];
            }
            // Dividing by the energy of both stretches makes lags comparable, so a lag does not
            // win just because the speech gets louder there. The small constant prevents a
            // division by zero when a stretch is all zeros.
            r /= std::sqrt(e0 * e1) + 1e-9;
            // Only a strictly better match replaces the best, so the shorter lag wins a tie. A
            // block without any positive match keeps best at 0 and adds no pitch.
            if (r > best_r) best_r = r, best = lag;
        }
        if (best > 0) found.push_back(22050.0 / best);
    }
    if (found.empty()) return 0;
    std::sort(found.begin(), found.end());
    // With an even number of blocks this is the upper of the two middle values. The median keeps a
    // few blocks matched at double or half the period from moving the result.
    return found[found.size() / 2];
}

// The library adds a little randomness: the same call twice differs slightly in length
// and level, never more than this.
void expect_similar(const std::vector<short>& a, const std::vector<short>& b, const std::string& what) {
    // These assertions leave only this helper, not the calling test. They come first because the
    // ratios below need samples on both sides.
    ASSERT_FALSE(a.empty()) << what;
    ASSERT_FALSE(b.empty()) << what;
    EXPECT_NEAR(double(a.size()) / double(b.size()), 1.0, 0.03) << what;
    EXPECT_NEAR(rms(a, 0, a.size()) / rms(b, 0, b.size()), 1.0, 0.05) << what;
}

}  // namespace

TEST(SpeechEngine, VoicesVariantsAndTheirSpellingsAreAccepted) {
    const std::vector<short> plain = speak("hello", voice("en"));
    // A quarter of a second, 5512 samples, is the least that counts as having spoken.
    ASSERT_GT(plain.size(), 22050u / 4);
    for (const char* name : {"en", "EN", "en-us", "en-US", "fr", "de", "gmw/en-US", "English (America)"})
        EXPECT_GT(speak("hello", voice(name)).size(), 22050u / 4) << name;
    // A variant changes the sound (f3 is a higher voice); "+f3" alone is the default voice
    // with it.
    const std::string text = "the quick brown fox";
    const std::vector<short> en = speak(text), f3 = speak(text, voice("en+f3"));
    // Pitch is compared as a ratio with a wide margin, since two runs of one voice already differ
    // a little.
    EXPECT_GT(median_pitch(f3), median_pitch(en) * 1.3);
    expect_similar(speak(text, voice("+f3")), f3, "+f3");
    expect_similar(speak(text, voice("en+F3")), f3, "en+F3");
    EXPECT_NEAR(median_pitch(speak(text, voice("+f3"))), median_pitch(f3), median_pitch(f3) * 0.1);
}

TEST(SpeechEngine, AnUnknownVoiceOrVariantNamesWhatThereIs) {
    // message must open the error text, while listed may stand anywhere in it: it is one of the
    // names the error offers instead.
    struct Case {
        const char* voice;
        const char* message;
        const char* listed;
    } cases[] = {
        {"xx", "unknown voice \"xx\"; the voices are: ", "en-us"},
        {"", "unknown voice \"\"", "fr"},
        {"../../../../etc/passwd", "unknown voice", "de"},
        {"/usr/lib/x86_64-linux-gnu/espeak-ng-data/voices/!v/f3", "unknown voice", "de"},
        {"en+nosuch", "unknown voice variant \"nosuch\"; the variants are: ", "f3"},
        {"fr+", "unknown voice variant", "klatt"},
    };
    for (const Case& c : cases) {
        // The vector starts with three samples so that the check below shows the failed call
        // emptying it, not just leaving it alone.
        std::vector<short> samples{1, 2, 3};
        int rate = 0;
        std::string error;
        EXPECT_FALSE(speech_synthesize("hello", voice(c.voice), samples, rate, error)) << c.voice;
        EXPECT_TRUE(samples.empty());
        // rfind with position 0 can match only at the very start, so a result of 0 means the error
        // begins with the message.
        EXPECT_EQ(error.rfind(c.message, 0), 0u) << error;
        EXPECT_NE(error.find(c.listed), std::string::npos) << error;
    }
    std::vector<SpeechVoice> voices;
    std::vector<std::string> variants;
    std::string error;
    ASSERT_TRUE(speech_voices(voices, variants, error)) << error;
    EXPECT_GT(voices.size(), 50u);
    EXPECT_GT(variants.size(), 20u);
}

TEST(SpeechEngine, SpeedPitchAndWordGapShapeTheSpeech) {
    const std::string text = "one two three four";
    VoiceOptions slow, fast, gaps, high;
    slow.speed = 80;
    fast.speed = 400;
    gaps.word_gap = 50;
    high.pitch = 90;
    const size_t normal = speak(text).size();
    EXPECT_GT(speak(text, slow).size(), normal * 3 / 2);
    // Both speed limits are looser than the settings suggest: 80 must give over one and a half
    // times the normal length, and 400 under two thirds of it.
    EXPECT_LT(speak(text, fast).size(), normal * 2 / 3);
    // Three gaps of about half a second each.
    EXPECT_GT(speak(text, gaps).size(), normal + 22050);
    EXPECT_GT(median_pitch(speak(text, high)), median_pitch(speak(text)) * 1.2);

    // The initialisers fill the options in order: voice, speed, pitch, pitch range, word gap. Each
    // case gives valid values up to the one it tests, so the message must name exactly that
    // setting.
    struct Bad {
        VoiceOptions options;
        const char* message;
    } bad[] = {{{"en", 79}, "speed 79 is outside 80..450"},
               {{"en", 451}, "speed 451"},
               {{"en", 175, -1}, "pitch -1"},
               {{"en", 175, 50, 101}, "pitch range 101"},
               {{"en", 175, 50, 50, 101}, "word gap 101"}};
    for (const Bad& b : bad) {
        std::vector<short> samples;
        int rate = 0;
        std::string error;
        EXPECT_FALSE(speech_synthesize(text, b.options, samples, rate, error));
        EXPECT_EQ(error.rfind(b.message, 0), 0u) << error;
    }
}

TEST(SpeechEngine, MarkupAndControlCharactersAreReadAsWords) {
    // As markup this would be five seconds of silence; as text it is a few words.
    const std::vector<short> tag = speak("one <break time=\"5s\"/> two");
    EXPECT_LT(longest_pause(tag), 1.0);
    // The tag has to add at least half the length of the bare words, which shows that it was
    // spoken and not dropped.
    EXPECT_GT(tag.size(), speak("one two").size() * 3 / 2);
    EXPECT_NE(phonemes("one <break time=\"5s\"/> two").find("br'eIk"), std::string::npos);
    // Phoneme input stays letters.
    EXPECT_NE(phonemes("[[h@l'oU]]"), phonemes("hello"));

    // Control-A 0 A would set the volume to zero for the rest of the phrase; here it is a
    // space and "0A" is read, and the end of the phrase is as loud as its start.
    const std::vector<short> control = speak("hello \x01" "0A world");
    EXPECT_GT(control.size(), speak("hello world").size() * 5 / 4);
    const size_t n = control.size();
    // The last quarter need only exceed a fourth of the first quarter's level: words differ in
    // loudness, but a phrase switched to zero volume would fail.
    EXPECT_GT(rms(control, n * 3 / 4, n), rms(control, 0, n / 4) / 4);
    EXPECT_EQ(phonemes("hello \x01" "0A world"), phonemes("hello 0A world"));
}

TEST(SpeechEngine, NumbersAndAbbreviationsComeOutAsWords) {
    // The phonemes of the words, as the library writes them.
    struct Case {
        const char* voice;
        const char* text;
        std::vector<const char*> parts;
    } cases[] = {
        {"en", "42", {"f'o@ti", "t'u:"}},          // forty two
        {"en", "M. Smith", {"'Em", "sm'IT"}},      // em Smith
        {"fr", "42", {"karA~t", "d'Y"}},           // quarante-deux
        {"de", "42", {"tsv'aI", "f'IrtsIC"}},      // zweiundvierzig
    };
    for (const Case& c : cases) {
        const std::string said = phonemes(c.text, c.voice);
        // The parts may appear in any order and with other phonemes between them; only their
        // presence is checked.
        for (const char* part : c.parts) EXPECT_NE(said.find(part), std::string::npos) << c.text << ": " << said;
        // A digit or full stop left in the phonemes would mean that part of the text was not
        // turned into words.
        EXPECT_EQ(said.find_first_of("0123456789."), std::string::npos) << said;
    }
}

TEST(SpeechEngine, CallsFromSeveralThreadsGiveWhatOneThreadGives) {
    // The reference recordings are made before any thread starts, one for each language.
    const std::vector<short> en = speak("the quick brown fox"), fr = speak("le renard brun", voice("fr"));
    std::vector<short> got[4];
    std::vector<std::thread> threads;
    for (int i = 0; i < 4; i++)
        threads.emplace_back([&, i] {
            // Each thread has its own rate and error and writes only its own element of got, so
            // the calls into the engine are all that the threads share. Threads 0 and 2 speak
            // English, 1 and 3 French, which makes voice changes interleave.
            int rate = 0;
            std::string error;
            speech_synthesize(i % 2 ? "le renard brun" : "the quick brown fox", voice(i % 2 ? "fr" : "en"), got[i],
                              rate, error);
        });
    // got may be read only once every thread has been joined. A call that failed shows up below as
    // empty samples.
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < 4; i++) expect_similar(got[i], i % 2 ? fr : en, std::to_string(i));
}

TEST(SpeechEngine, EachLanguageNamesTheVoiceTheLibraryTakesForIt) {
    std::vector<SpeechVoice> voices;
    std::vector<std::string> variants;
    std::string error;
    ASSERT_TRUE(speech_voices(voices, variants, error)) << error;
    struct Case {
        const char* language;
        const char* name;
    } cases[] = {{"en", "English (Great Britain)"}, {"en-us", "English (America)"}, {"fr", "French (France)"}};
    for (const Case& c : cases) {
        const SpeechVoice* v = speech_voice_for(voices, c.language);
        ASSERT_NE(v, nullptr) << c.language;
        EXPECT_EQ(v->name, c.name);
    }
    // A language without a voice gives null rather than some default voice.
    EXPECT_EQ(speech_voice_for(voices, "xx"), nullptr);
}
