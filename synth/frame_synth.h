// SPDX-License-Identifier: GPL-3.0-or-later
// Playback's synthesizer: the one voice that the chip and host conversation feeds, with
// the names the rest of the system reads it by. Its unvoiced noise is its own generator,
// seeded at PLAYBACK_NOISE_SEED by every pass, so every pass of a chain sounds the same.
// Window thread only, except volume_level and play_status (see below).
#pragma once

#include <atomic>
#include <cstdint>

#include "synth/synth_voice.h"

extern SynthVoice playback_voice;
// playback_voice.lattice and playback_voice.params.
extern LatticeState& lattice_state;
extern SynthParams& synth_params;

// Output volume step 0..4; read at the start of every frame playback synthesizes.
extern std::atomic<int32_t> volume_level;

// Playback status: 0 idle, 1 the chip has asked the host for data, 2 every queued buffer
// has been played. Written by the window thread and by the audio callback thread.
extern std::atomic<int32_t> play_status;

// play_status, the decoder's bit reader, the pitch counter, the current targets and the
// filter memory to 0. The previous targets are left: the next decode overwrites them.
void synth_reset();

// Synthesizes the frame in synth_params into out[0..199] at volume_level, with the chirp of
// synth_params.chip.
void synth_frame(uint8_t* out);
