// SPDX-License-Identifier: GPL-3.0-or-later
// The player a chain is encoded for, and the encoder's copy of its voice: the closed loop
// plays its candidate frames through the target's own voice and judges them as heard there.
//
//   brantholm  the system's synthesizer (synth/synth_voice.h), its tables; full scale is
//              the clip level, heard as playback's 8-bit samples at volume 2
//   chip       the chip's datapath (hardware/chip_voice.h), its raw tables; full scale is
//              the DAC's (y = 2048), heard as the DAC's 8-bit code
//   talkie     the Arduino player on an AVR board (hardware/talkie_voice.h), its tables and
//              the tms5220 layout; full scale is where the output byte wraps (a0 = 512)
//
// Timing: the synthesizer and the chip move toward a frame's targets during its 200
// samples (the chip about 25 samples later, after its 24 samples of lead-in); the player
// takes them all at once at the frame's first sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "hardware/chip_voice.h"
#include "hardware/playback_model.h"
#include "hardware/talkie_voice.h"
#include "synth/synth_voice.h"

enum class EncoderTarget : int32_t { brantholm = 0, chip, talkie };

inline constexpr int TARGET_COUNT = 3;

// "brantholm", "chip", "talkie".
const char* target_name(EncoderTarget target);
// Exact, lower-case name; false for any other text (*target left as it was).
bool target_from_name(const std::string& name, EncoderTarget* target);

// The chip whose layout the chains of `target` take: talkie reads the tms5220's.
inline ChipId target_chip(EncoderTarget target, ChipId chip) {
    return target == EncoderTarget::talkie ? ChipId::tms5220 : chip;
}

struct TargetVoice {
    EncoderTarget target = EncoderTarget::chip;
    SynthVoice synth{ChipId::tms5220};  // set by target_voice
    ChipVoice chip;
    TalkieVoice talkie;
};

// The voice at the start of a chain: the synthesizer with the encoder's own noise
// (encoder_voice), the chip after its lead-in, the player after reset.
TargetVoice target_voice(EncoderTarget target, ChipId chip);

// Plays one frame's 200 samples: heard[0..199] on the encoder's input scale (1.0 is the
// target's full scale) as the target's 8-bit output makes them; `marks` (may be null)
// receives the samples that clipped or wrapped there (talkie: output byte wraps and
// 16-bit products that overflowed both count as wrapped).
void target_frame(TargetVoice& voice, const LpcFrame& frame, float* heard, FrameMarks* marks);

// The frames played in order from the start, one FrameMarks per frame, a stop frame after
// them included in the last. `synth_noise` (brantholm only; null: the encoder's own)
// replaces the synthesizer's noise, e.g. by the one playback starts from.
std::vector<FrameMarks> target_marks(const std::vector<LpcFrame>& frames, EncoderTarget target, ChipId chip,
                                     const VoiceNoise* synth_noise = nullptr);

// The frames' sound as heard on the target (target_frame, 200 samples a frame), a stop
// frame after them: at 8000 samples/s on the encoder's input scale.
std::vector<float> target_sound(const std::vector<LpcFrame>& frames, EncoderTarget target, ChipId chip);

// Coefficient K_i of table entry `index` on the target, in units of 1/512.
double target_k(EncoderTarget target, ChipId chip, int i, int index);

// Energy of entry `index` (0..14) on the target's excitation scale, and the RMS of the
// target's filter output (on the input scale) for a unit of it, with the frame's k and
// pitch, in a steady state: the scale between an energy index and the sound it makes.
double target_energy(EncoderTarget target, ChipId chip, int index);
double target_unit_gain(EncoderTarget target, ChipId chip, const LpcFrame& frame);

// Entries that make the target's lattice unstable: on the player, the two most extreme K1
// entries at each end (0, 1, 30, 31) wrap its 16-bit state on loud voiced frames.
inline bool target_risky_k(EncoderTarget target, int i, int index) {
    return target == EncoderTarget::talkie && i == 1 && (index <= 1 || index >= 30);
}
