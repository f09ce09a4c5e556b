// SPDX-License-Identifier: GPL-3.0-or-later
// The Arduino Talkie player, sample for sample: one tick at 8000 Hz makes one output byte.
//
// A frame's parameters take effect on its first tick, all at once (no interpolation), and
// hold for 200 ticks; the filter state is never reset between frames. Frame by frame:
//
//   silence (energy 0)    E = 0; P, K1..K10 kept, the filter rings out
//   repeat (repeat bit)   E, P from the tables; K1..K10 kept
//   unvoiced (pitch 0)    E, P = 0, K1..K4 from the tables; K5..K10 kept
//   voiced                E, P, K1..K10 from the tables
//   stop (energy 15)      E = 0, K1..K10 = 0; P kept
//
// Excitation: voiced, an 8-bit period counter c that runs 0..P and indexes the chirp
// (scaled by E / 256); unvoiced, a 16-bit Galois shift register r (taps 0xB800) whose low
// bit gives +E or -E. The register steps on every tick with P = 0, silence and stop
// frames included, and is never reset.
//
// Lattice: ten stages, state b0..b9 in signed 16 bits. K1, K2 (scale 2^15) multiply in 32
// bits; K3..K10 (scale 2^7) multiply in the board's int: on an 8-bit AVR board the product
// keeps only its low 16 bits before the shift by 7, on a 32-bit board it is exact. That is
// the only difference between the two.
//
// Output: byte = (floor(a0 / 4) + 128) mod 256, with no clamp; outside -512..511 the byte
// wraps to the other end of its range.
#pragma once

#include <cstdint>

#include "chain/chain_format.h"
#include "hardware/playback_model.h"

inline constexpr int TALKIE_FRAME_TICKS = 200; // ticks per frame (25 ms at 8000 Hz)
inline constexpr int TALKIE_RATE = 8000;
inline constexpr int32_t TALKIE_FULL_SCALE = 512; // |a0| from which the output byte wraps
inline constexpr uint32_t TALKIE_NOISE_TAPS = 0xB800;

// Everything the player carries from tick to tick. A plain value: copy it to try a frame
// and keep the original.
struct TalkieVoice {
    int32_t energy = 0;  // E, excitation amplitude 0..161
    int32_t period = 0;  // P, pitch period in ticks; 0 = unvoiced
    int32_t k[11] = {};  // K1..K10 on the player's scales (hardware/talkie_tables.h); k[0] unused
    int32_t b[10] = {};  // lattice state b0..b9, signed 16-bit values
    int32_t counter = 0; // c, period counter 0..255
    uint32_t noise = 1;  // r, 16-bit noise register
    bool avr = true;     // 16-bit products (8-bit AVR board) or exact ones (32-bit board)

    bool operator==(const TalkieVoice&) const = default;
};

// The state after reset: E = P = c = 0, K and b all 0, r = 1.
void talkie_voice_start(TalkieVoice& voice, bool avr);

// Takes one frame's indices: energy 0 silence, 15 stop, otherwise repeat, pitch and k
// fields as LpcFrame holds them (6-bit pitch index; out-of-range indices are masked to
// their field width).
void talkie_voice_set_frame(TalkieVoice& voice, const LpcFrame& frame);

// One tick: returns a0, the lattice output (signed 16 bits). Adds 1 to *overflowed when
// the tick had a 16-bit product that wrapped (AVR only; never on a 32-bit board).
int32_t talkie_voice_tick(TalkieVoice& voice, int32_t* overflowed);

// The byte the player writes for lattice output a0.
inline uint8_t talkie_output_byte(int32_t a0) {
    return static_cast<uint8_t>((a0 >> 2) + 128);
}

inline bool talkie_wraps(int32_t a0) {
    return a0 < -TALKIE_FULL_SCALE || a0 >= TALKIE_FULL_SCALE;
}

// Applies `frame`, then plays its 200 ticks. Writes a0 to lattice[0..199] and the output
// byte to bytes[0..199] where those are not null; adds the ticks' wraps, overflows and
// peak to *marks (clipped stays as it is: the player never clamps).
void talkie_voice_frame(TalkieVoice& voice, const LpcFrame& frame, int16_t* lattice, uint8_t* bytes,
                        FrameMarks* marks);

// Reads the frame that starts at bit `bit` of bytes[0..length-1]: bits least significant
// first, fields most significant bit first, always the 6-bit pitch layout. Bits past the
// end read as 1 (0xFF bytes follow the data), so a stop code comes at the latest at the
// first energy field wholly past the data. Returns the bit after the frame.
int64_t talkie_read_frame(const uint8_t* bytes, int64_t length, int64_t bit, LpcFrame& frame);

// Plays the chain from the voice's state until its stop frame, stop frame included:
// samples[k] = 128 + (s_(k+1) - 128) * volume / 4 (truncated toward zero), volume 0..4,
// s_n the byte of tick n. One frame_start and one FrameMarks per frame read.
ModelRender talkie_play(TalkieVoice& voice, const uint8_t* bytes, int64_t length, int volume);

// The reference render: the first say() after reset, on an AVR board (`avr`) or a 32-bit one.
ModelRender talkie_render(bool avr, const uint8_t* bytes, int64_t length, int volume);
