// SPDX-License-Identifier: GPL-3.0-or-later
// The chip's bit layout over any bytes: the one reader and the one writer of chain bits.
// Within a byte the bits go from bit 0 up; a field goes most significant bit first. A
// frame is its 4-bit energy; a speaking frame (energy 1..14) adds repeat (1 bit) and pitch
// (the chip's pitch_bits); one not repeated adds k1..k4, and a voiced one k5..k10. The
// widths are the chip's ChipLayout::field_bits.
//
// Threads: the reader and the writer touch only their own bytes; any thread.
#pragma once

#include <cstdint>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"

// The fields a frame of these indices carries: 1 (silence, stop), 3 (repeated: energy,
// repeat, pitch), 7 (unvoiced: K1..K4 besides) or 13 (voiced).
inline int frame_fields(int energy, int repeat, int pitch) {
    if (energy < 1 || energy > 14) return 1;
    if (repeat != 0) return FIELD_K1;
    return pitch == 0 ? FIELD_K1 + 4 : FRAME_FIELDS;
}

// Where field `field` (FIELD_*) of `f` is held.
inline int32_t& frame_field(LpcFrame& f, int field) {
    if (field == FIELD_ENERGY) return f.energy;
    if (field == FIELD_REPEAT) return f.repeat;
    if (field == FIELD_PITCH) return f.pitch;
    return f.k[field - FIELD_K1 + 1];
}
inline int32_t frame_field(const LpcFrame& f, int field) { return frame_field(const_cast<LpcFrame&>(f), field); }

// How a reader treats the bits past the last byte.
enum class DataEnd : uint8_t {
    // They read as 1, as the chip reads the 0xFF bytes its host sends once a chain is used
    // up, and as a 51xx reads an erased speech ROM: a stop code always comes.
    ones,
    // A 52xx's FIFO in Speak External: the field under way is completed with 0 bits, and
    // once the last byte's eighth bit is taken no further field of the frame is read (the
    // chip tests the FIFO after the energy, after repeat and pitch, which it takes
    // together, and after each K); speech ends with that frame.
    fifo,
};

// One frame as a reader took it.
struct FrameRead {
    LpcFrame frame;   // the fields read; those not read are 0
    int fields;       // fields read, 1..13 in FIELD_* order (repeat and pitch come together)
    bool data_ended;  // every bit of the bytes had been taken by the end of this frame
};

// The frame parser over `bits` (anything with int read(int n) and bool exhausted(), true
// once a FIFO rule stops the frame): the fields its energy, repeat and pitch say it
// carries, in `chip`'s widths. Every reader of chain bytes takes frames through this.
template <class Bits>
FrameRead read_frame_fields(Bits& bits, ChipId chip) {
    const int* width = chip_layout(chip).field_bits;
    FrameRead r{};
    r.frame.energy = bits.read(width[FIELD_ENERGY]);
    r.fields = 1;
    const int carried = frame_fields(r.frame.energy, 0, 1);
    if (carried == 1 || bits.exhausted()) return r;
    r.frame.repeat = bits.read(width[FIELD_REPEAT]);
    r.frame.pitch = bits.read(width[FIELD_PITCH]);
    r.fields = FIELD_K1;
    const int fields = frame_fields(r.frame.energy, r.frame.repeat, r.frame.pitch);
    while (r.fields < fields && !bits.exhausted()) {
        frame_field(r.frame, r.fields) = bits.read(width[r.fields]);
        r.fields++;
    }
    return r;
}

class BitReader {
  public:
    // `length` bytes from `bytes`, the bits past the last one as `end` says.
    BitReader(const uint8_t* bytes, int64_t length, int64_t first_bit = 0, DataEnd end = DataEnd::ones)
        : m_bytes(bytes), m_bits(length > 0 ? length * 8 : 0), m_bit(first_bit), m_end(end) {}
    // An n-bit field, n = 1..16.
    int read(int n) {
        int value = 0;
        const int fill = m_end == DataEnd::ones ? 1 : 0;
        for (int i = 0; i < n; i++, m_bit++) {
            const int b = m_bit < m_bits ? (m_bytes[m_bit >> 3] >> (m_bit & 7)) & 1 : fill;
            value = (value << 1) | b;
        }
        return value;
    }
    // The reader's FIFO rule stops the frame: every bit is taken.
    bool exhausted() const { return m_end == DataEnd::fifo && m_bit >= m_bits; }
    FrameRead read_fields(ChipId chip) {
        FrameRead r = read_frame_fields(*this, chip);
        r.data_ended = m_bit >= m_bits;
        return r;
    }
    LpcFrame read_frame(ChipId chip) { return read_frame_fields(*this, chip).frame; }
    int64_t bit() const { return m_bit; }  // bits read since byte 0

  private:
    const uint8_t* m_bytes;
    int64_t m_bits;  // 8 x the byte count
    int64_t m_bit;
    DataEnd m_end;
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
        const int* width = chip_layout(chip).field_bits;
        const int fields = written_fields(f);
        for (int field = 0; field < fields; field++) write(frame_field(f, field), width[field]);
    }
    // The fields write_frame writes for `f`: a row holding energy 15 writes repeat, pitch
    // and k as a speaking row does.
    static int written_fields(const LpcFrame& f) {
        return frame_fields(f.energy == STOP_ENERGY ? 1 : f.energy, f.repeat, f.pitch);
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
