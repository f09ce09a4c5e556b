// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "encoder/closed_loop.h"
#include "encoder/pitch_tracker.h"
#include "encoder/speech_encoder.h"
#include "chain/chain_codec.h"
#include "chain/chip_variant.h"
#include "chain/frame_table.h"
#include "synth/chip_tables.h"
#include "synth/coefficient_tables.h"
#include "synth/frame_synth.h"
#include "synth/speech_fifo.h"
#include "tests/encoder/encoder_test_util.h"

namespace {

// Slot 0 is unused, so that index i is k_i as in LpcFrame::k. These are signed coefficient values,
// not the table indices from 0 to K_MAX that a frame holds.
const int VOWEL_K[11] = {0, -379, 249, -116, 0, 0, 0, 0, 0, 0, 0};

// Fills k from index 1; coefficients left out of the list stay 0. The list may hold at most ten
// values, since nothing here checks the bound.
LpcFrame frame(int energy, int repeat, int pitch, std::initializer_list<int> k) {
    LpcFrame f{};
    f.energy = energy;
    f.repeat = repeat;
    f.pitch = pitch;
    int i = 1;
    for (int v : k) f.k[i++] = v;
    return f;
}

// Vowels and a fricative with gaps, as a recording would have them.
std::vector<float> speech_like() {
    // Lengths at 8000 samples a second: 1600 of lead-in, 2400 + 1200 + 2400 of sound and three
    // gaps of 400 make 8800 samples, which is 44 blocks of 200.
    std::vector<float> out(1600, 0.0f);
    std::vector<float> a = synthetic_vowel(0.3, 80, VOWEL_K, 0.4);
    const int OTHER[11] = {0, -227, -98, 100, 60, 0, 0, 0, 0, 0, 0};
    std::vector<float> b = synthetic_vowel(0.3, 57, OTHER, 0.25);
    std::vector<float> s = white_noise(0.15, 0.05, 3);
    for (const auto* part : {&a, &s, &b}) {
        out.insert(out.end(), part->begin(), part->end());
        out.insert(out.end(), 400, 0.0f);
    }
    return out;
}

}  // namespace

TEST(FrameProbe, SoundsExactlyAsTheSynthesizerOnEveryChip) {
    // Voiced, repeated, silence, onset after silence, voiced to unvoiced and the stop frame:
    // every rule of the targets and of interpolation. Unvoiced frames too: playback is given
    // the encoder voice's generator for this.
    std::vector<LpcFrame> frames = {
        frame(0, 0, 0, {}),
        frame(9, 0, 40, {17, 16, 6, 6, 8, 5, 7, 3, 3, 3}),
        frame(11, 0, 44, {3, 25, 2, 12, 0, 15, 1, 7, 0, 7}),
        frame(12, 1, 38, {}),
        frame(14, 0, 20, {0, 31, 0, 15, 15, 0, 15, 0, 7, 0}),
        frame(0, 0, 0, {}),
        frame(6, 0, 63, {20, 10, 8, 8, 8, 8, 8, 4, 4, 4}),
        frame(5, 0, 0, {25, 9, 8, 6, 9, 9, 9, 5, 5, 5}),
        frame(15, 0, 0, {}),
    };
    for (ChipId chip : CHIP_ORDER) {
    SCOPED_TRACE(chip_name(chip));
    // Built once per chip and not per frame: interpolation starts from where the previous frame
    // ended, so both voices must run through the whole list without a reset.
    SynthVoice probe = encoder_voice(chip);
    synth_params = SynthParams{};
    synth_params.chip = chip;
    synth_reset();
    playback_voice.noise = probe.noise;  // the same pulses for unvoiced frames in both
    volume_level = 4;
    uint8_t bytes[FRAME_SAMPLES];
    float samples[FRAME_SAMPLES];
    for (size_t f = 0; f < frames.size(); f++) {
        LpcFrame fr = frames[f];
        // A pitch is an index into the chip's table. The 63 in the list would run past the end on
        // a chip whose pitch_max is lower.
        fr.pitch = std::min(fr.pitch, chip_layout(chip).pitch_max);
        // Energies 0 and 15 are silence and stop, which bring no coefficients of their own, so the
        // playback side is told to repeat. The probe gets the frame as it stands and has to reach
        // the same targets by itself.
        set_frame_targets(fr.energy, fr.energy >= 1 && fr.energy <= 14 ? fr.repeat : 1, fr.pitch, fr.k, chip);
        probe.set_targets(fr);
        EXPECT_EQ(probe.params.new_energy, synth_params.new_energy) << f;
        EXPECT_EQ(probe.params.new_pitch, synth_params.new_pitch) << f;
        for (int i = 1; i <= 10; i++) EXPECT_EQ(probe.params.new_k[i], synth_params.new_k[i]) << f << " k" << i;
        synth_frame(bytes);
        probe.frame(samples);
        for (int i = 0; i < FRAME_SAMPLES; i++) {
            long v = std::lround(samples[i] * CLIP_LEVEL);
            // The same scaling as playback at volume 4, with a division that truncates toward
            // zero: v = 1000 gives 4000 / 2048 = 1, so byte 129; v = -1000 gives 127; v = 500
            // gives 128.
            ASSERT_EQ(static_cast<int>(v * 4 / 2048 + 128), bytes[i]) << "frame " << f << " sample " << i;
        }
        // A byte step covers 512 units of v, so equal bytes can hide a small drift. The lattice
        // state has to match exactly.
        for (int i = 1; i <= 10; i++) ASSERT_EQ(probe.lattice.x[i], lattice_state.x[i]) << f;
    }
    }
    // The playback voice and the volume are globals that outlive this test, so they are set again
    // for whatever runs next in the process.
    playback_voice.noise = VoiceNoise::seeded(PLAYBACK_NOISE_SEED);
    volume_level = 2;
}

TEST(ClosedLoop, ARefinedFrameIsNeverWorseThanItsStart) {
    std::vector<float> input = speech_like();
    EncoderOptions options(ChipId::tms5220);
    options.repeat = false;
    options.target = EncoderTarget::brantholm;
    std::vector<LpcFrame> frames = encode_speech(input, options);
    ClosedLoop loop(input);
    // Starts a few steps off what the encoder found, as a rough analysis would give them.
    uint32_t seed = 11;
    // The fixed seed and wrapping unsigned arithmetic give the same starts on every run. The
    // result lies in -range..range: step(2) takes the high bits modulo 5, less 2.
    auto step = [&seed](int range) {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(2 * range + 1)) - range;
    };
    TargetVoice state = target_voice(EncoderTarget::brantholm, ChipId::tms5220);
    int effect_k[11] = {};
    int better = 0, speaking = 0;
    float out[FRAME_SAMPLES];
    for (size_t f = 0; f < frames.size(); f++) {
        LpcFrame start = frames[f];
        if (start.energy > 0) {
            // Kept within 1..14, so that a shifted frame cannot turn into silence (0) or a stop
            // (15): 14 + 2 comes back to 14.
            start.energy = std::clamp(start.energy + step(2), 1, 14);
            for (int i = 1; i <= 4; i++) start.k[i] = std::clamp(start.k[i] + step(2), 0, K_MAX[i]);
        }
        const LpcFrame* next = f + 1 < frames.size() ? &frames[f + 1] : nullptr;
        FrameAnalysis analysis;
        LpcFrame refined = loop.refine(state, start, next, static_cast<int>(f), analysis, effect_k);
        // Both errors are measured from the same voice state as the search used, so their
        // difference comes from the frame alone.
        double before = loop.error(state, start, next, static_cast<int>(f));
        double after = loop.error(state, refined, next, static_cast<int>(f));
        EXPECT_LE(after, before + 1e-9) << "frame " << f;
        if (start.energy > 0) {
            speaking++;
            // Only a drop of more than 0.1 counts, so rounding cannot pass for an improvement.
            better += after < before - 0.1;
            // A silent frame leaves effect_k alone, so the coefficients of the last speaking frame
            // carry over the gap.
            for (int i = 1; i <= 10; i++) effect_k[i] = refined.k[i];
        }
        // Moves the voice on through the chosen frame, giving the next one its starting state. It
        // has to come after both errors are taken.
        target_frame(state, refined, out, nullptr);
    }
    EXPECT_GT(speaking, 20);
    EXPECT_GT(better, speaking / 2);  // the search does find something
}

TEST(ClosedLoop, AChainThatClippedNoLongerClipsOnceEncoded) {
    // A loud, resonant vowel: energy 14 through a sharp low-pass filter clips.
    std::vector<LpcFrame> loud(30, frame(14, 0, 40, {2, 28, 4, 10, 8, 6, 7, 3, 3, 3}));
    // If the source did not clip, the check on the encoded frames would prove nothing.
    ASSERT_TRUE(frames_clip(loud, ChipId::tms5220));
    SynthVoice probe = encoder_voice(ChipId::tms5220);
    std::vector<float> heard;
    float out[FRAME_SAMPLES];
    for (const LpcFrame& fr : loud) {
        probe.set_targets(fr);
        probe.frame(out);
        heard.insert(heard.end(), out, out + FRAME_SAMPLES);
    }
    EncoderOptions brantholm(ChipId::tms5220);
    brantholm.target = EncoderTarget::brantholm;
    std::vector<LpcFrame> encoded = encode_speech(heard, brantholm);
    EXPECT_FALSE(frames_clip(encoded, ChipId::tms5220));
    int loudest = 0;
    for (const LpcFrame& fr : encoded) loudest = std::max(loudest, fr.energy);
    // Silence would not clip either, hence a lower bound on the loudest energy.
    EXPECT_GE(loudest, 9);  // still loud: the energy comes down only as far as it must
}

TEST(PitchTrack, OctaveErrorsAndSingleFrameJumpsComeBackSmooth) {
    // A voice gliding from 80 to 88 samples; each frame also offers the octaves, which
    // correlate almost as well. Frame 6 prefers the double period (an octave error), frame
    // 12 a period off the track; a gap at frame 16 starts a new track at 50.
    std::vector<std::vector<PitchCandidate>> c(22);
    for (int f = 0; f < 16; f++) {
        double p = 80 + f * 0.5;
        c[static_cast<size_t>(f)] = {{p, 0.9}, {2 * p, 0.88}, {p / 2, 0.5}};
    }
    // The true period here is 80 + 6 * 0.5 = 83. It scores 0.17 less than its double, so taking
    // the best candidate of each frame would fail.
    c[6] = {{2 * 83.0, 0.97}, {83.0, 0.8}, {41.5, 0.4}};
    c[12] = {{110.0, 0.95}, {86.0, 0.85}};
    for (int f = 17; f < 22; f++) c[static_cast<size_t>(f)] = {{100.0, 0.92}, {50.0, 0.9}};
    c[19] = {{100.0, 0.99}, {50.0, 0.6}};
    std::vector<double> track = smooth_pitch_track(c);
    ASSERT_EQ(track.size(), 22u);
    for (int f = 0; f < 16; f++) EXPECT_NEAR(track[static_cast<size_t>(f)], 80 + f * 0.5, 1e-9) << f;
    EXPECT_EQ(track[16], 0.0);
    // The earlier track ended at 87.5, but across the gap it has no pull: 100 has the higher score
    // in each of these frames and is expected exactly.
    for (int f = 17; f < 22; f++) EXPECT_EQ(track[static_cast<size_t>(f)], 100.0) << f;
}

TEST(ClosedLoop, FramesAreQuantizedToTheChosenChip) {
    std::vector<float> vowel = synthetic_vowel(0.6, 80, VOWEL_K);
    for (ChipId chip : {ChipId::tms5220, ChipId::tms5100}) {
        SCOPED_TRACE(chip_name(chip));
        EncoderOptions options(chip);
        options.target = EncoderTarget::brantholm;
        std::vector<LpcFrame> frames = encode_speech(vowel, options);
        const ChipTables& t = chip_tables(chip);
        int voiced = 0;
        // Leaves out two frames at each end, where the vowel starts and stops. 0.6 s is 24 blocks,
        // so about 20 remain for the count below.
        for (size_t f = 2; f + 2 < frames.size(); f++) {
            if (frames[f].energy == 0 || frames[f].pitch == 0) continue;
            voiced++;
            ASSERT_LE(frames[f].pitch, chip_layout(chip).pitch_max);
            // A period of 80 samples: the chip's nearest pitch value (a value P repeats
            // every P + 1 samples), within a step of its table.
            EXPECT_NEAR(t.pitch[frames[f].pitch] + 1, 80, 0.06 * 80) << f;
        }
        EXPECT_GT(voiced, 15);
        EXPECT_FALSE(frames_clip(frames, chip));
        std::string error;
        ASSERT_TRUE(frames_to_chain(frames, error, chip)) << error;
        // Reads back the chain just written into the shared frame table. The chip must be the same
        // in both calls, because the width of the pitch field depends on it.
        chain_parse_all(chip);
        ASSERT_EQ(frame_table.frame_count, static_cast<int>(frames.size()));
        for (int i = 0; i < frame_table.frame_count; i++) {
            frame_read_row(frame_table.rows[i].text, lpc_frame);
            EXPECT_EQ(lpc_frame.energy, frames[static_cast<size_t>(i)].energy) << i;
            // A silence frame has no pitch field in the chain, so there is nothing to compare.
            if (frames[static_cast<size_t>(i)].energy > 0) {
                EXPECT_EQ(lpc_frame.pitch, frames[static_cast<size_t>(i)].pitch) << i;
            }
        }
    }
}

TEST(ClosedLoop, AScaledInputIsJudgedAsItsScaledCopyAndTheSoundCountsOverItsWindow) {
    // 44 blocks: the loop's per-block tables go round more than once.
    const std::vector<float> input = speech_like();
    const double scale = 0.37;
    std::vector<float> copy = input;
    // Multiplied in double and then rounded to float; the exact comparisons below depend on the
    // scaled loop rounding the same way.
    for (float& x : copy) x = static_cast<float>(x * scale);
    ClosedLoop scaled(input, nullptr, scale), plain(copy);
    ASSERT_GT(plain.blocks(), 40);
    TargetVoice state = target_voice(EncoderTarget::chip, ChipId::tms5220);
    const LpcFrame probe = frame(9, 0, 30, {14, 8, 7, 6, 8, 7, 6, 5, 4, 3});
    float heard[FRAME_SAMPLES];
    for (int f = 0; f + 1 < plain.blocks(); f++) {
        // Compared before block f is committed, since the error at f draws on the sound of earlier
        // blocks. Both loops then receive the same samples, so their histories stay equal.
        EXPECT_EQ(scaled.error(state, probe, &probe, f), plain.error(state, probe, &probe, f)) << "frame " << f;
        target_frame(state, probe, heard, nullptr);
        scaled.commit(f, heard);
        plain.commit(f, heard);
    }

    // Frame 30's error counts the sound committed for blocks 17..29, not before.
    const int f = 30;
    float tone[FRAME_SAMPLES], quiet[FRAME_SAMPLES] = {};
    for (int i = 0; i < FRAME_SAMPLES; i++) tone[i] = static_cast<float>(0.5 * std::sin(2 * M_PI * 500 * i / 8000.0));
    const TargetVoice from = target_voice(EncoderTarget::chip, ChipId::tms5220);
    // Each call uses a fresh loop with one loud block among the quiet ones. A value of -1 matches
    // no block and gives the all-quiet baseline.
    auto error_with_tone_at = [&](int loud) {
        ClosedLoop loop(input);
        for (int b = 0; b < f; b++) loop.commit(b, b == loud ? tone : quiet);
        return loop.error(from, probe, &probe, f);
    };
    const double none = error_with_tone_at(-1);
    EXPECT_NE(error_with_tone_at(f - 13), none);
    EXPECT_NE(error_with_tone_at(f - 1), none);
    // Block 16 is one too old. Exact equality shows that it leaves no trace at all, whereas blocks
    // 17 and 29, the two ends of the window, do change the error.
    EXPECT_EQ(error_with_tone_at(f - 14), none);
}
