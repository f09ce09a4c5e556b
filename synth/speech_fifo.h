// SPDX-License-Identifier: GPL-3.0-or-later
// The chip side's input: a 4,000-byte ring filled by the host, and the frame decoder that
// takes frames out of it bit by bit and turns their indices into synthesis targets.
#pragma once

#include <cstdint>

#include "chain/chip_variant.h"
#include "synth/frame_synth.h"

inline constexpr int FIFO_SIZE = 4000;
inline constexpr int SPEECH_START_BYTES = 24;  // the chip starts speaking once it holds these

struct SpeechFifo {
    uint8_t ring[FIFO_SIZE];
    int32_t write_index;  // 0..3999, wraps to 0
    int32_t read_index;   // 0..3999, wraps to 0
    int32_t bit_count;    // decoder's bits taken from `shift`, 0..7
    int32_t shift;        // decoder's shift register
    int32_t received;     // bytes written since the last reset, counted up to 24
};

extern SpeechFifo speech_fifo;

// The byte at the read index, sign-extended; advances the read index.
int fifo_read_byte();
// An n-bit field (n = 1..6), in the bit order of the chain.
int fifo_read_bits(int n);
// Bytes written and not yet loaded by the decoder.
int fifo_unread();
// Empties the ring: indices, bit reader and byte count to 0.
void fifo_reset();

// Decodes the next frame, in `chip`'s layout and through its tables, into playback's voice;
// the previous targets become those of the frame before.
void decode_frame(ChipId chip);
// playback_voice's target step (SynthVoice::set_targets) for a frame's indices (k[1..10]; speaking frames are
// energy 1..14; a non-speaking frame counts as repeated), through `chip`'s tables.
void set_frame_targets(int energy, int repeat, int pitch, const int* k, ChipId chip);
