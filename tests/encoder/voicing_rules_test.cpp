// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>

#include "encoder/speech_encoder.h"
#include "encoder/voicing_rules.h"
#include "tests/encoder/encoder_test_util.h"

namespace {

// Frames from a pattern: '_' silence, 'u' unvoiced, 'v' voiced, 'r' a voiced repeat. Each
// speaking frame's k are 3 (k1..k4 when unvoiced), the analysis' k are 7 + the frame's
// position, so that the test sees whose k an unvoiced island takes.
std::vector<LpcFrame> frames_of(const std::string& pattern, std::vector<FrameAnalysis>& analysis) {
    std::vector<LpcFrame> frames(pattern.size());
    analysis.assign(pattern.size(), FrameAnalysis{});
    for (size_t f = 0; f < pattern.size(); f++) {
        for (int i = 1; i <= 10; i++) analysis[f].k[i] = 7 + static_cast<int>(f);
        analysis[f].pitch = 40;
        const char c = pattern[f];
        if (c == '_') continue;
        LpcFrame& fr = frames[f];
        fr.energy = 6;
        fr.pitch = c == 'u' ? 0 : 40;
        fr.repeat = c == 'r';
        if (c != 'r')
            for (int i = 1; i <= (c == 'u' ? 4 : 10); i++) fr.k[i] = 3;
    }
    return frames;
}

std::string pattern_of(const std::vector<LpcFrame>& frames) {
    std::string s;
    for (const LpcFrame& fr : frames) s += fr.energy == 0 ? '_' : fr.pitch == 0 ? 'u' : fr.repeat ? 'r' : 'v';
    return s;
}

// Whispered speech as the encoder sees it: white noise through a vowel's resonances (the
// first formant makes the low band correlate at its period now and then), the vowel
// changing every half second.
std::vector<float> whisper(uint32_t seed) {
    const int vowels[][11] = {{0, -480, 420, -300, 200, -100, 80, -50, 40, -20, 10},
                              {0, -379, 249, -116, 0, 0, 0, 0, 0, 0, 0},
                              {0, -300, 350, -200, 120, -60, 30, 0, 0, 0, 0},
                              {0, -420, 300, -150, 90, -40, 20, 0, 0, 0, 0}};
    std::vector<float> noise = white_noise(4.0, 1.0, seed);
    std::vector<float> out(noise.size());
    double x[12] = {}, top = 0;
    for (size_t t = 0; t < noise.size(); t++) {
        const int* k = vowels[(t / 4000) % 4];
        double u = noise[t];
        for (int i = 10; i >= 1; i--) {
            u -= k[i] / 512.0 * x[i];
            x[i + 1] = x[i] + k[i] / 512.0 * u;
        }
        x[1] = u;
        out[t] = static_cast<float>(u);
        top = std::max(top, std::fabs(u));
    }
    for (float& v : out) v = static_cast<float>(v / top * 0.5);
    return out;
}

}  // namespace

TEST(VoicingRules, AVoicedRunOfOneOrTwoFramesBetweenUnvoicedFramesBecomesUnvoiced) {
    const std::pair<const char*, const char*> cases[] = {
        {"uuvuu", "uuuuu"},          // one voiced frame
        {"uvru", "uuuu"},            // two, the second a repeat
        {"uvvvu", "uvvvu"},          // three stay
        {"uvuvvu", "uuuuuu"},        // two islands in a row
        {"_vu", "_vu"},              // after silence: an onset, not an island
        {"uv_", "uv_"},              // before silence: an end
        {"vvuvv", "vvuvv"},          // an unvoiced gap is left alone
        {"uv", "uv"},                // nothing after it
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        std::vector<FrameAnalysis> analysis;
        std::vector<LpcFrame> frames = frames_of(in, analysis);
        const std::vector<LpcFrame> before = frames;
        unvoice_islands(frames, analysis);
        EXPECT_EQ(pattern_of(frames), want);
        for (size_t f = 0; f < frames.size(); f++) {
            if (in[f] == want[f]) {
                EXPECT_EQ(std::memcmp(&frames[f], &before[f], sizeof(LpcFrame)), 0) << f;
                continue;
            }
            // Unvoiced with the frame's own k1..k4 and its energy; the upper k are zero.
            EXPECT_EQ(frames[f].energy, 6);
            EXPECT_EQ(frames[f].repeat, 0);
            for (int i = 1; i <= 10; i++) EXPECT_EQ(frames[f].k[i], i <= 4 ? 7 + static_cast<int>(f) : 0) << f << " k" << i;
        }
    }
}

TEST(VoicingRules, TheClosedLoopMayNotFlipAFrameIntoAnIsland) {
    // Every frame's voicing a near thing: which may the closed loop still try the other way
    // ('1') without making a voiced run of one or two frames between unvoiced ones?
    const std::pair<const char*, const char*> cases[] = {
        {"uuuuu", "10001"},          // voicing 1, 2 or 3 makes an island; 0 and 4 lack an unvoiced side
        {"uvvvu", "10001"},          // unvoicing any of the three cuts the run short
        {"vvvvvv", "111111"},        // no unvoiced frame: nothing bounds a run
        {"uuvvvvvuu", "111000111"},  // unvoicing 3, 4 or 5 leaves one or two frames apart
        {"u_uuu", "11101"},          // after silence a voiced frame is an onset, not an island
    };
    for (const auto& [in, want] : cases) {
        SCOPED_TRACE(in);
        std::vector<FrameAnalysis> analysis;
        std::vector<LpcFrame> frames = frames_of(in, analysis);
        for (FrameAnalysis& a : analysis) a.voicing_close = true;
        unvoice_islands(frames, analysis);
        EXPECT_EQ(pattern_of(frames), in);
        std::string close;
        for (const FrameAnalysis& a : analysis) close += a.voicing_close ? '1' : '0';
        EXPECT_EQ(close, want);
    }
}

TEST(VoicingRules, AWhisperMadeForTheChipHasNoShortVoicedRuns) {
    for (ChipId chip : {ChipId::tms5220, ChipId::tms5200}) {
        for (uint32_t seed : {3u, 17u}) {
            SCOPED_TRACE(std::to_string(static_cast<int>(chip)) + " seed " + std::to_string(seed));
            const std::vector<LpcFrame> frames = encode_speech(whisper(seed), EncoderOptions(chip));
            std::string p = pattern_of(frames);
            for (char& c : p) c = c == 'r' ? 'v' : c;
            EXPECT_EQ(p.find("uvu"), std::string::npos) << p;
            EXPECT_EQ(p.find("uvvu"), std::string::npos) << p;
            EXPECT_GT(std::count(p.begin(), p.end(), 'u'), 120);
        }
    }
}
