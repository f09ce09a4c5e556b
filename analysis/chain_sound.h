// SPDX-License-Identifier: GPL-3.0-or-later
// What a chain sounds like, frame by frame: the samples the synthesizer gives for it and
// the decoded fields of every frame the chip speaks, the stop frame included.
#pragma once

#include <cstdint>
#include <vector>

#include "chain/chip_variant.h"
#include "synth/synth_voice.h"

enum class FrameKind : uint8_t { Silence, Unvoiced, Voiced, Repeat, Stop };

struct FrameTrack {
    int32_t energy_index;    // 0..15
    int32_t energy;          // the chip's energy table amplitude; 0 for silence and stop
    int32_t pitch_index;     // 0..63; 0 for silence and stop
    int32_t pitch_period;    // samples; 0 unvoiced
    float pitch_hz;          // rate / (period + 1): the pitch counter runs 0..period; 0 unvoiced
    FrameKind kind;
    int32_t first_sample;    // index of the frame's first sample in ChainSound::samples
    int32_t clipped_samples; // samples of this frame at the lattice's clip limit
    int32_t k_target[11];    // the k targets after decoding (1/512 units); a repeat keeps
                             // the previous frame's
};

// The synthesizer's state as a frame begins: what the frame's sound depends on besides
// the frame itself (and its noise, seeded by the frame's index).
struct FrameStart {
    SynthParams params;
    LatticeState lattice;
};

struct ChainSound {
    int rate = 8000;               // samples per second of the time axis
    int volume = 4;                // volume step the samples were made with
    ChipId chip{};                 // whose layout and tables read the chain
    std::vector<uint8_t> samples;  // 200 per frame, unsigned 8-bit centred on 128
    std::vector<FrameTrack> frames;
    std::vector<FrameStart> starts;  // one per frame
};

inline constexpr int ANALYSIS_VOLUME = 4;

// Decodes `length` bytes as `chip` does (bytes past the end read as 0xFF, so a stop
// frame always ends the speech) and runs the synthesizer over every frame: the samples are
// those playback sends to the device, except that the unvoiced noise is seeded anew for
// every frame from its index (the voice's additive generator), so that a frame sounds the
// same wherever the chain is edited. Runs on a voice of its own: any thread, beside
// playback.
//
// With `before`, an analysis of the chain before an edit (same rate, volume and chip), the
// frames before the first changed one are taken from it, and so is everything from the
// frame where the synthesizer's state and all later frames are again those of `before`.
void analyse_chain(const uint8_t* bytes, int length, int rate, int volume, ChainSound& out,
                   ChipId chip, const ChainSound* before = nullptr);

// The sample value the clip limit gives at `volume` (1..4), above 128; a sample of this
// value or of 256 minus it was clipped by the lattice.
int clip_sample_high(int volume);

// Index of the frame holding sample `sample` (clamped to the frames).
int frame_at_sample(const ChainSound& sound, int64_t sample);
