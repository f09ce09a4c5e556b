// SPDX-License-Identifier: GPL-3.0-or-later
// One synthesizer voice as a value: the decoder's target step and the frame synthesizer
// over a state of its own (targets, current parameters, lattice, noise generator, chip).
//
// A frame is 200 samples. Energy, pitch and k1..k10 move from the previous targets toward
// the current ones in eight steps of 25 samples; a chirp (voiced) or +-64 pulses
// (unvoiced) excite a ten-stage lattice filter, whose output is limited to +-CLIP_LEVEL.
//
// Threads: a voice touches nothing outside itself (its noise generator is its own), so any
// number of voices run on any threads at once, each voice on one thread at a time.
#pragma once

#include <cstdint>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"

inline constexpr int FRAME_SAMPLES = 200;
inline constexpr int32_t CLIP_LEVEL = 61440;

struct LatticeState {
    // Filter delay values: x[1]..x[10] feed the filter, x[11] is written and never read.
    // Held in 64 bits: with valid chains the products k * x pass 32 bits.
    int64_t x[12];
    int32_t pitch_counter;  // position in the current pitch period, 0..160 (0..212 on a tms5200)
    bool operator==(const LatticeState&) const = default;
};

// Previous targets: where the synthesizer starts a frame. Current (new_) targets: where it
// interpolates to. k arrays are indexed by coefficient number, [0] unused.
struct SynthParams {
    int32_t prev_energy, prev_pitch, prev_k[11];
    int32_t new_energy, new_pitch, new_k[11];
    ChipId chip;  // whose chirp excites the voiced samples: the chip of the last target step
    bool operator==(const SynthParams&) const = default;
};

// The seed every render of the synthesizer starts its noise from: each playback pass, each
// preview and each check (hardware/playback_model.h), so that all of them hear the same
// pulses. At 1 the additive generator draws what the C library's generator draws in a fresh
// process, which is where the synthesizer's sound has always come from.
inline constexpr unsigned PLAYBACK_NOISE_SEED = 1;

// The unvoiced excitation: one +64 or -64 pulse per unvoiced sample, from a generator the
// voice owns.
struct VoiceNoise {
    enum class Kind : uint8_t {
        // The GNU C library's rand(): after reseed(seed) it draws the sequence rand() gives
        // after srand(seed) there (an additive generator of lag 31 and 3 over the words of
        // a multiplicative one); the pulse's sign from bit 1.
        additive,
        congruential,  // x = x * 1103515245 + 12345, the pulse's sign from bit 18
    };
    Kind kind = Kind::additive;
    uint32_t lcg = 0;   // congruential state
    int32_t ring[31];   // additive state: the last 31 sums
    int front = 3, rear = 0;

    VoiceNoise() { reseed(1); }
    // The additive generator at `seed` (0 counts as 1, as in the C library).
    static VoiceNoise seeded(unsigned seed);
    static VoiceNoise congruential(uint32_t seed);
    // Restarts an additive generator at `seed` (any kind becomes additive).
    void reseed(unsigned seed);
    // The next draw of the additive generator: 0..2^31 - 1. Also a plain reproducible
    // random source for whoever needs one.
    int32_t next_additive();
    // +64 or -64 from this generator.
    int pulse();

    // The same kind and state: the same draws from here on.
    bool operator==(const VoiceNoise&) const = default;
};

struct SynthVoice {
    SynthParams params{};
    LatticeState lattice{};
    VoiceNoise noise;
    ChipId chip;  // whose tables the next target step reads

    // A voice is made for a chip: there is no voice of no chip.
    explicit SynthVoice(ChipId voice_chip) : chip(voice_chip) { params.chip = voice_chip; }

    // The pitch counter, the current targets and the filter memory to 0. The previous
    // targets are left: the next target step overwrites them. This voice only.
    void reset();

    // The decoder's target step for a frame's indices (k[1..10]; speaking frames are energy
    // 1..14; a repeated frame and every non-speaking one keep the k targets or clear them):
    // the current targets become the previous ones and the frame's become current, read
    // through `chip`'s tables. This voice only.
    void set_targets(int energy, int repeat, int pitch, const int* k);
    // The same for a frame as the decoder reads it from bytes: a non-speaking frame counts
    // as repeated and unvoiced whatever its other fields hold.
    void set_targets(const LpcFrame& frame);

    // Synthesizes the frame whose targets were set last, moving the lattice, the pitch
    // counter and the noise on. Each returns the samples that reached the clip level
    // (|u| >= CLIP_LEVEL). This voice only.
    //   u[0..199]: the lattice output limited to +-CLIP_LEVEL.
    int frame(int32_t* u);
    //   out[0..199]: unsigned 8-bit samples centred on 128 at volume step 0..4 (u * volume / 2048).
    int frame(uint8_t* out, int volume);
    //   out[0..199]: u / CLIP_LEVEL, the encoder's input scale.
    int frame(float* out);

    // The last target step was the stop frame's. This voice only.
    bool ended() const;

    // Two voices in the same state give the same samples from here on, given the same frames.
    bool operator==(const SynthVoice&) const = default;
};
