// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>

#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"
#include "tts/text_to_chain.h"

namespace {

// The open chain parses back into `frames` rows in range and ends with its stop code.
void expect_valid_chain(size_t frames) {
    // Works on the open chain in the shared chain_buffer, so frames_to_chain or text_to_chain must
    // have filled it first. The parse is fixed to the tms5220 layout; chains encoded for another
    // chip need their own check.
    chain_parse_all(ChipId::tms5220);
    // A failed ASSERT returns from this helper only; the calling test carries on with its next
    // line.
    ASSERT_EQ(static_cast<size_t>(frame_table.frame_count), frames);
    int speaking = 0;
    for (int i = 0; i < frame_table.frame_count; i++) {
        const char* row = frame_table.rows[i].text;
        int energy = row_read_field(row, COL_ENERGY);
        // 15 is the stop code, so inside the counted frames the highest energy is 14; a 15 here
        // would end the speech early.
        ASSERT_GE(energy, 0);
        ASSERT_LE(energy, 14);
        speaking += energy > 0;
    }
    // Integer halving: with 21 frames the limit is 10, so at least 11 must have energy above 0.
    EXPECT_GT(speaking, static_cast<int>(frames) / 2);
    // frame_count leaves out the stop frame, whose row sits just past the last counted one.
    ASSERT_EQ(row_read_field(frame_table.rows[frame_table.frame_count].text, COL_ENERGY), 15);
    ASSERT_LE(chain_bits_read(), int64_t{chain_buffer.chain_length} * 8);
}

}  // namespace

TEST(TextToChain, EnglishAndFrenchGiveValidChainsThatGrowWithTheText) {
    struct Case {
        const char* voice;
        const char* shorter;
        const char* longer;
    } cases[] = {
        {"en", "hello", "hello, how are you today?"},
        {"fr", "bonjour", "bonjour, comment allez-vous aujourd'hui ?"},
    };
    for (const Case& c : cases) {
        VoiceOptions voice;
        voice.voice = c.voice;
        // The lengths are kept here because both texts are encoded into the same chain_buffer, the
        // second over the first.
        int lengths[2] = {};
        for (int i = 0; i < 2; i++) {
            const char* text = i == 0 ? c.shorter : c.longer;
            std::vector<LpcFrame> frames;
            std::string error;
            EncodeStats stats;
            ASSERT_TRUE(text_to_frames(text, voice, EncoderOptions(ChipId::tms5220), frames, error, &stats)) << error;
            EXPECT_GT(stats.voiced, 5) << text;
            EXPECT_GT(stats.unvoiced + stats.silence, 0) << text;
            ASSERT_TRUE(frames_to_chain(frames, error, ChipId::tms5220)) << error;
            lengths[i] = chain_buffer.chain_length;
            expect_valid_chain(frames.size());
        }
        EXPECT_GT(lengths[0], 50) << c.voice;
        // More than double: if the short text took 60 bytes, the long one needs at least 121.
        EXPECT_GT(lengths[1], lengths[0] * 2) << c.voice;
    }
}

TEST(TextToChain, EncoderOptionsApplyAndSilenceIsRefused) {
    VoiceOptions voice;
    EncoderOptions plain(ChipId::tms5220), flat(ChipId::tms5220);
    flat.pitch_override = 40;
    flat.repeat = false;
    std::vector<LpcFrame> a, b;
    std::string error;
    EncodeStats plain_stats, flat_stats;
    ASSERT_TRUE(text_to_frames("seven seas", voice, plain, a, error, &plain_stats)) << error;
    ASSERT_TRUE(text_to_frames("seven seas", voice, flat, b, error, &flat_stats)) << error;
    // The default options must repeat some frame for this text, or the zero expected with repeat
    // off would prove nothing.
    EXPECT_GT(plain_stats.repeated, 0);
    EXPECT_EQ(flat_stats.repeated, 0);
    EXPECT_GT(flat_stats.voiced, 5);
    for (const LpcFrame& f : b) {
        // Silent frames (energy 0), a stop code (15) and unvoiced frames (pitch 0) have no pitch
        // for the override to replace.
        if (f.energy > 0 && f.energy < 15 && f.pitch > 0) {
            EXPECT_EQ(f.pitch, 40);
        }
    }

    for (const char* nothing : {"", "   ", "\x01\x02"}) {
        // Starts with three frames so that the empty result below shows a refusal clears what the
        // caller passed in.
        std::vector<LpcFrame> frames(3);
        EXPECT_FALSE(text_to_frames(nothing, voice, plain, frames, error));
        EXPECT_EQ(error, "the text says nothing");
        EXPECT_TRUE(frames.empty());
    }
}

TEST(TextToChain, TheChainIsEncodedInTheChosenChipsTables) {
    std::string error;
    ASSERT_TRUE(text_to_chain("seven seas", VoiceOptions{}, EncoderOptions(ChipId::tms5220), error)) << error;
    // The argument is read before the helper parses again, so the frame count standing after
    // text_to_chain must match that of a fresh parse.
    expect_valid_chain(static_cast<size_t>(frame_table.frame_count));
    for (ChipId chip : {ChipId::tms5100, ChipId::tms5200}) {
        EncoderOptions options(chip);
        std::vector<LpcFrame> frames;
        ASSERT_TRUE(text_to_frames("seven seas", VoiceOptions{}, options, frames, error)) << error;
        // The chip must be the one the options were built with, since a frame's fields are indexes
        // into that chip's tables.
        ASSERT_TRUE(frames_to_chain(frames, error, chip)) << error;
        // The bytes parse cleanly in the chip's layout: every frame, then the stop code,
        // within the chain's bits; each row the encoder's frame.
        chain_parse_all(chip);
        // Has to stop the test on a mismatch: the loop below indexes frames by the table's row
        // number.
        ASSERT_EQ(static_cast<size_t>(frame_table.frame_count), frames.size()) << chip_name(chip);
        // Together with the last check of this pass it pins the bits read to the final byte: a
        // 100-byte chain must use 793 to 800 bits.
        ASSERT_LE(chain_bits_read(), int64_t{chain_buffer.chain_length} * 8) << chip_name(chip);
        int voiced = 0;
        for (int i = 0; i < frame_table.frame_count; i++) {
            const char* row = frame_table.rows[i].text;
            const int pitch = row_read_field(row, COL_PITCH);
            EXPECT_LE(pitch, chip_layout(chip).pitch_max);
            EXPECT_EQ(row_read_field(row, COL_ENERGY), frames[i].energy) << i;
            // A silent frame is written as its energy alone, so there is no pitch in the chain to
            // compare.
            if (frames[i].energy > 0 && frames[i].energy < 15) {
                EXPECT_EQ(pitch, frames[i].pitch) << i;
            }
            voiced += pitch > 0;
        }
        EXPECT_GT(voiced, 5);
        EXPECT_EQ(row_read_field(frame_table.rows[frame_table.frame_count].text, COL_ENERGY), 15);
        // Read in the chip's layout, the frames take up the whole chain, its last byte included.
        EXPECT_GT(chain_bits_read(), int64_t{chain_buffer.chain_length - 1} * 8) << chip_name(chip);
    }
}

TEST(TextToChain, ThePreviewSoundsAsTheChainPlays) {
    std::vector<LpcFrame> frames;
    std::string error;
    for (ChipId chip : {ChipId::tms5220, ChipId::tms5100}) {
        EncoderOptions options(chip);
        ASSERT_TRUE(text_to_frames("seven seas", VoiceOptions{}, options, frames, error)) << error;
        ASSERT_TRUE(frames_to_chain(frames, error, chip)) << error;
        // The same noise for unvoiced frames in both: each starts it at playback's seed.
        std::vector<uint8_t> played;
        // Takes no frames: it plays the open chain that frames_to_chain has just written, while
        // the preview is made straight from the frames.
        render_chain(played, chip);
        const std::vector<uint8_t> preview = frames_render(frames, volume_level, chip);
        // Rules out two empty renders, which would compare equal.
        ASSERT_GT(preview.size(), frames.size() * 200) << chip_name(chip);
        EXPECT_EQ(preview, played) << chip_name(chip);
    }
}

TEST(TextToChain, TheSameTextGivesTheSameSpeechWhateverCameBefore) {
    VoiceOptions voice;
    voice.voice = "en-us";
    // Uses EXPECT because ASSERT's bare return does not compile in a lambda that returns a value;
    // after a failure the samples still go back to the caller.
    auto say = [](const char* text, const VoiceOptions& v) {
        std::vector<short> samples;
        int rate = 0;
        std::string error;
        EXPECT_TRUE(speech_synthesize(text, v, samples, rate, error)) << error;
        return samples;
    };
    const std::vector<short> first = say("Hello world", voice);
    // Before each: another text, voice, pitch or speed, and the random generator drawn on
    // (the synthesizer's noise uses it).
    struct Before {
        const char* text;
        const char* voice;
        int pitch, speed;
    } cases[] = {
        {"Hello world", "en-us", 50, 175}, {"bonjour", "fr", 80, 175}, {"Hello world?", "en-us+f2", 20, 300},
    };
    for (const Before& b : cases) {
        VoiceOptions other;
        other.voice = b.voice;
        other.pitch = b.pitch;
        other.speed = b.speed;
        // The samples are dropped; the call matters only for the state it may leave in the
        // synthesizer.
        say(b.text, other);
        // The sums 225, 255 and 320 give the three cases different seeds.
        std::srand(static_cast<unsigned>(b.pitch + b.speed));
        EXPECT_TRUE(say("Hello world", voice) == first) << b.text << " " << b.voice;
    }
}
