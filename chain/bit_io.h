// SPDX-License-Identifier: GPL-3.0-or-later
// The chip's bit layout over any bytes. Within a byte the bits go from bit 0 up; a field
// goes most significant bit first. A frame is its 4-bit energy; a speaking frame (energy
// 1..14) adds repeat (1 bit) and pitch (the chip's pitch_bits); one not repeated adds
// k1..k4, and a voiced one k5..k10 (K_BITS).
//
// Threads: the reader and the writer touch only their own bytes; any thread.
#pragma once

#include <cstdint>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"

// The fields of one frame from `bits` (anything with int read(int n)): those its energy,
// repeat and pitch say it carries, the others 0. The chip's decoder and every reader of
// chain bytes take frames through this.
template <class Bits>
LpcFrame read_frame_fields(Bits& bits, int pitch_bits) {
    LpcFrame f{};
    f.energy = bits.read(4);
    if (f.energy < 1 || f.energy > 14) return f;
    f.repeat = bits.read(1);
    f.pitch = bits.read(pitch_bits);
    if (f.repeat != 0) return f;
    for (int i = 1; i <= 4; i++) f.k[i] = bits.read(K_BITS[i]);
    if (f.pitch != 0)
        for (int i = 5; i <= 10; i++) f.k[i] = bits.read(K_BITS[i]);
    return f;
}

class BitReader {
  public:
    // `length` bytes from `bytes`; bits past the last one read as 1, as the chip reads the
    // 0xFF bytes its host sends once a chain is used up (so a stop frame always comes).
    BitReader(const uint8_t* bytes, int64_t length, int64_t first_bit = 0)
        : m_bytes(bytes), m_length(length), m_bit(first_bit) {}
    // An n-bit field, n = 1..16.
    int read(int n) {
        int value = 0;
        for (int i = 0; i < n; i++, m_bit++) {
            const int64_t byte = m_bit >> 3;
            const int b = byte < m_length ? m_bytes[byte] : 0xFF;
            value = (value << 1) | ((b >> (m_bit & 7)) & 1);
        }
        return value;
    }
    LpcFrame read_frame(ChipId chip) { return read_frame_fields(*this, chip_layout(chip).pitch_bits); }
    int64_t bit() const { return m_bit; }  // bits read since byte 0

  private:
    const uint8_t* m_bytes;
    int64_t m_length;
    int64_t m_bit;
};

class BitWriter {
  public:
    // Writes into bytes[0 .. capacity - 1]. A byte is stored only when the bit after it
    // arrives, so the bytes stored after N bits are floor((N - 1) / 8), at most `capacity`
    // (later bytes are dropped): a chain's final byte of 1-bits is left to the reader's
    // 0xFF fill. Bytes not yet stored are never touched.
    BitWriter(uint8_t* bytes, int64_t capacity) : m_bytes(bytes), m_capacity(capacity) {}
    // The low n bits of `value`, n = 1..16.
    void write(int value, int n) {
        for (int bit = n - 1; bit >= 0; bit--) {
            if (m_count == 8) {
                if (m_stored < m_capacity) m_bytes[m_stored++] = m_shift;
                m_shift = 0;
                m_count = 0;
            }
            if ((value >> bit) & 1) m_shift = static_cast<uint8_t>(m_shift | (1u << m_count));
            m_count++;
            m_bits++;
        }
    }
    // The fields a frame carries by its energy, repeat and pitch (frame_bit_length bits).
    // Energy 15 counts as speaking here, as frame_bit_length counts it.
    void write_frame(const LpcFrame& f, ChipId chip) {
        write(f.energy, 4);
        if (f.energy == 0) return;
        write(f.repeat, 1);
        write(f.pitch, chip_layout(chip).pitch_bits);
        if (f.repeat != 0) return;
        for (int k = 1; k <= 4; k++) write(f.k[k], K_BITS[k]);
        if (f.pitch == 0) return;
        for (int k = 5; k <= 10; k++) write(f.k[k], K_BITS[k]);
    }
    int64_t stored() const { return m_stored; }  // bytes stored so far
    int64_t bits() const { return m_bits; }

  private:
    uint8_t* m_bytes;
    int64_t m_capacity;
    int64_t m_stored = 0;
    int64_t m_bits = 0;
    uint8_t m_shift = 0;  // the byte being assembled
    int m_count = 0;      // its bits, 0..8
};
