// Frame synthesizer: 200 samples per decoded frame. Energy, pitch and k1..k10 move from
// the previous targets toward the current ones in eight steps of 25 samples; a chirp
// (voiced) or random +-64 pulses (unvoiced) excite a ten-stage lattice filter, whose
// output is scaled by the volume into unsigned 8-bit samples centred on 128.
#pragma once

#include <atomic>
#include <cstdint>

inline constexpr int FRAME_SAMPLES = 200;
inline constexpr int32_t CLIP_LEVEL = 61440;

struct LatticeState {
    // Filter delay values: x[1]..x[10] feed the filter, x[11] is written and never read.
    // Held in 64 bits: with valid chains the products k * x pass 32 bits.
    int64_t x[12];
    int32_t pitch_counter;  // position in the current pitch period, 0..160 (0..212 on a tms5200)
};

extern LatticeState lattice_state;

// Output volume step 0..4; read at every sample.
extern std::atomic<int32_t> volume_level;

// Playback status: 0 idle, 1 the chip has asked the host for data, 2 every queued buffer
// has been played. Written by the window thread and by the audio callback thread.
extern std::atomic<int32_t> play_status;

// play_status, the decoder's bit reader, the pitch counter, the current targets and the
// filter memory to 0. The previous targets are left: the next decode overwrites them.
void synth_reset();

// Synthesizes the frame in synth_params into out[0..199], with the chirp of synth_params.chip.
void synth_frame(uint8_t* out);
