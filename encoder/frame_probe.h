// The encoder's copy of the synthesizer: the decoder's target step and the frame
// synthesizer's interpolation, lattice and clipping, on a state of its own (no globals
// touched, so encoding may run beside playback). Its samples are the synthesizer's
// exactly, before the volume scaling; unvoiced frames take their +-64 pulses from a
// generator of their own instead of rand().
#pragma once

#include <cstdint>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "synth/frame_synth.h"
#include "synth/speech_fifo.h"

struct ProbeState {
    SynthParams params{};
    LatticeState lattice{};
    uint32_t noise = 0x5220;
    ChipId chip = ChipId::tms5220;  // whose tables and chirp
};

// The targets of `frame` (energy 0..15, as set_frame_targets sets them for s.chip).
void probe_targets(ProbeState& s, const LpcFrame& frame);

// 200 samples of the frame whose targets were set last: u0 limited to +-61440, divided by
// 61440 (the encoder's input scale). True when a sample reached the limit.
bool probe_frame(ProbeState& s, float* out);
