// SPDX-License-Identifier: GPL-3.0-or-later
// LPC chain format of the TMS5220 speech chip.
//
// A chain is a headerless, packed bit stream of frames. Bits are taken from each byte
// least significant bit first; within a field the first bit read is the field's most
// significant bit. Frames are not aligned to bytes:
//
//   energy 4 | repeat 1 | pitch 6 | k1 5 | k2 5 | k3 4 | k4 4 | k5 4 | k6 4 | k7 4 | k8 3 | k9 3 | k10 3
//   silence  (energy 0)                     4 bits
//   stop     (energy 15)                    4 bits
//   repeated (energy 1..14, repeat 1)      11 bits
//   unvoiced (energy 1..14, repeat 0, pitch 0)   29 bits: k1..k4 only
//   voiced   (energy 1..14, repeat 0, pitch > 0) 50 bits
//
// A written chain ends with twelve 1-bits (the stop code and eight more); its final,
// incomplete byte is never stored, so N bits make floor((N - 1) / 8) bytes.
//
// The older chips of the family have a 5-bit pitch field (chain/chip_variant.h): every
// frame that carries a pitch is one bit shorter there.
#pragma once

#include <cstdint>

#include "chain/chip_variant.h"

inline constexpr int CHAIN_CAPACITY = 65536;   // bytes of the largest chain
inline constexpr int CHAIN_PATH_SIZE = 4096;   // the file system's longest path, with its zero
inline constexpr int SILENCE_ENERGY = 0;
inline constexpr int STOP_ENERGY = 15;
inline constexpr int CHAIN_ENDING = 4095;      // the 12-bit ending: stop code and eight 1-bits
inline constexpr int CHAIN_ENDING_BITS = 12;

// Width in bits of field k[i], i = 1..10.
inline constexpr int K_BITS[11] = {0, 5, 5, 4, 4, 4, 4, 4, 3, 3, 3};
// Largest index of field k[i].
inline constexpr int K_MAX[11] = {0, 31, 31, 15, 15, 15, 15, 15, 7, 7, 7};

// One frame's indices. k has eleven elements so that the index is the coefficient
// number; k[0] stays 0.
struct LpcFrame {
    int32_t energy;  // 0..15: 0 silence, 15 stop
    int32_t repeat;  // 0 or 1: 1 keeps the previous frame's k values
    int32_t pitch;   // 0..63 (0..31 on a 5-bit-pitch chip): 0 is unvoiced
    int32_t k[11];
};

// The scratch frame shared by the parser, the row formatter, the encoder and the editor.
extern LpcFrame lpc_frame;

struct ChainBuffer {
    uint8_t bytes[CHAIN_CAPACITY];
    int32_t chain_length;  // valid bytes, 0..65,536
};

extern ChainBuffer chain_buffer;

// Path of the current chain file, in the file system's own encoding. Empty: no chain is
// open, and every document and playback operation does nothing.
extern char chain_path[CHAIN_PATH_SIZE];

inline bool chain_is_open() { return chain_path[0] != '\0'; }

// Bits that the frame occupies in a chain, following the nesting of the layout above.
// Energy 15 counts as a speaking frame here: a row holding it writes repeat and pitch.
int frame_bit_length(const LpcFrame& frame, ChipId chip);
