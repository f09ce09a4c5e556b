// SPDX-License-Identifier: GPL-3.0-or-later
// The speech chip's own datapath, sample for sample: index registers and the parameters
// interpolated toward their table values on the chip's schedule, the interpolation
// inhibit, chirp or noise excitation, the 15-bit lattice that wraps and the saturating DAC
// (arithmetic in hardware/chip_arith.h, tables in hardware/chip_raw_tables.h).
//
// A ChipVoice is a plain value: copying it mid-chain and playing both copies on gives the
// same samples, so an encoder can try a candidate frame on a copy.
//
// Timing: a render starts at the first speaking sample; the chip parses its first frame 24
// samples later and then every 200 samples. The 200 samples from a parse to the next one
// are attributed to the frame parsed; a frame that ends speech (a stop frame, or on a
// 52xx the frame during which the FIFO ran empty) plays 176 of them, up to the end of its
// IP 7. A chain of n frames and a stop code lasts 24 + 200 n + 176 = 200 (n + 1) samples.
#pragma once

#include <cstdint>
#include <vector>

#include "chain/bit_io.h"
#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "hardware/chip_arith.h"
#include "hardware/chip_raw_tables.h"
#include "hardware/playback_model.h"

struct ChipVoice {
    ChipId chip{};  // set by chip_voice_start
    const ChipRawTables* tables = nullptr;
    bool fifo_chip = true;  // 52xx: speech from the FIFO, unvoiced -> silence inhibited

    // Index registers, as the last parse left them (k_index[i - 1] for K_i).
    int32_t energy_index = 0, pitch_index = 0, k_index[10] = {};
    // Current parameters: raw energy, pitch period minus one, K_i in k[i - 1].
    int32_t energy = 0, pitch = 0, k[10] = {};
    int32_t energy_prev = 0;  // the energy of the previous sample: what the lattice uses

    bool old_energy_zero = true;  // OLDE: the frame before had energy index 0
    bool old_pitch_zero = true;   // OLDP: the frame before had pitch index 0 (noise excitation)
    bool talk = false;            // TALK: cleared by the parse of the last frame
    bool speaking = false;        // TALKD: TALK latched at the end of IP 7
    bool inhibit = false;         // the frame parsed holds its parameters through IP 1..7
    bool zero_all = true;         // every parameter is 0 until the first parse
    bool zero_upper = false;      // K5..K10 are 0: the frame parsed is unvoiced
    bool pitch_zero = false;      // the pitch-zero latch: holds the pitch counter at 0

    int32_t t = 0;            // sample of the frame period, 0..199 (0: parse; IP and PC follow)
    int32_t pitch_count = 0;  // the pitch counter, 0..511: the chirp address
    uint16_t noise = CHIP_NOISE_RESET;  // the 13-bit noise register

    int32_t b[10] = {};  // the lattice's delayed values b_1..b_10, kept wide (see chip_voice.cpp)

    // Two voices in the same state play the same samples from here on, given the same frames.
    bool operator==(const ChipVoice&) const = default;
};

// Speech begins: the state at the first speaking sample of `chip` after a reset (noise
// register 0x1FFF; OLDE = OLDP = 1; every parameter held at 0 until the first parse).
// A 52xx's Speak External presets the index registers to energy 0, pitch 0, K1..K4 0,
// K5..K7 15, K8..K10 7; a 51xx's Speak leaves them at 0.
void chip_voice_start(ChipVoice& voice, ChipId chip);

// Where a sample loop writes. Every pointer may be null; y and dac receive one value per
// sample played, marks accumulates.
struct ChipOutput {
    int16_t* y = nullptr;       // the wrapped lattice output, -16384..16383
    int8_t* dac = nullptr;      // the 8-bit DAC code, -128..127
    FrameMarks* marks = nullptr;
};

// Plays the 24 samples before the first parse (silent). Returns the samples played.
int chip_voice_lead_in(ChipVoice& voice, ChipOutput out);

// The parse of one frame from its indices, as the chip reads its fields: a silence or stop
// frame sets only the energy index, a repeat frame energy and pitch, an unvoiced frame
// K1..K4 besides; only the first `fields` fields are read (FrameRead::fields: 1 energy,
// 3 repeat and pitch, 4..13 K1..K10), the others keep their indices. `last`: speech ends after this frame
// (a stop frame always ends it). Sets the inhibit and zeroing flags.
void chip_voice_parse(ChipVoice& voice, const LpcFrame& frame, int fields = 13, bool last = false);

// Plays from the current sample up to the next parse (or the end of speech), at most `limit`
// samples. Returns the samples played; 0 once speech has ended.
int chip_voice_play(ChipVoice& voice, ChipOutput out, int limit = CHIP_FRAME_SAMPLES);

// Parses `frame` and plays its period: 200 samples, 176 for a stop frame (after which
// speech has ended). Call after chip_voice_lead_in. Returns the samples played.
inline int chip_voice_frame(ChipVoice& voice, const LpcFrame& frame, ChipOutput out) {
    if (!voice.speaking) return 0;
    chip_voice_parse(voice, frame);
    return chip_voice_play(voice, out);
}

// The whole chain from its bytes, with `chip`'s bit input and end of speech: a 52xx takes
// the bytes through its FIFO (speech ends after a stop frame or after the frame during
// which the FIFO ran empty, i.e. whose bits reached the last byte's eighth bit; the field
// being read is completed with 0 bits and no field after a boundary the data ends at is
// read: DataEnd::fifo); a 51xx reads them as its speech ROM, with 1 bits past the end (an
// erased ROM), so only a stop frame ends speech and at most one frame completed with 1
// bits comes before it. A 52xx chain of 1 to 8 bytes plays padded with 0xFF bytes to the
// nine that start Speak External, as a host pads it; no bytes at all make one silent frame
// on a 52xx, a stop frame on a 51xx.
// Samples: 128 + d * volume / 4 (d the DAC code, the quotient truncated toward zero, then
// kept within 0..255), so volume 4 gives the chip's code + 128. full_scale = 2048.
ModelRender chip_render(ChipId chip, const uint8_t* bytes, int64_t length, int volume);

// What chip_render's parser takes, one read per frame it plays: the frame, the fields it
// read and whether the data had ended by its end (on a 52xx, the frame that ends speech).
std::vector<FrameRead> chip_reads(ChipId chip, const uint8_t* bytes, int64_t length);

// The frames chip_render reads, one per frame it plays: fields past a 52xx's data read as
// 0 and those its parser did not reach stay 0; a 51xx reads 1 bits.
std::vector<LpcFrame> chip_frames(ChipId chip, const uint8_t* bytes, int64_t length);
