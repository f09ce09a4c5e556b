// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/speech_fifo.h"

#include "chain/bit_io.h"
#include "chain/chain_format.h"
#include "synth/chip_tables.h"

// Turns the ring's bytes into synthesis targets: decode_frame pulls bit fields through
// fifo_read_bits, and playback_voice maps the indices to targets. The reads do not test for an
// empty ring, so the caller checks fifo_unread first.
SpeechFifo speech_fifo;

int fifo_read_byte() {
    int value = static_cast<int8_t>(speech_fifo.ring[speech_fifo.read_index]);
    speech_fifo.read_index = (speech_fifo.read_index + 1) % FIFO_SIZE;
    return value;
}

int fifo_read_bits(int n) {
    SpeechFifo& f = speech_fifo;
    int result = 0;
    for (int i = 0; i < n; i++) {
        if (f.bit_count == 0) f.shift = fifo_read_byte();
        // The lowest bit of a byte comes first and becomes the field's highest: four bits of 0x01
        // read as 1000, which is 8.
        result = (result << 1) | (f.shift & 1);
        f.shift >>= 1;
        f.bit_count = (f.bit_count + 1) % 8;
    }
    return result;
}

int fifo_unread() {
    // Adding FIFO_SIZE keeps a wrapped difference positive: write 2, read 3998 gives 4.
    return (speech_fifo.write_index - speech_fifo.read_index + FIFO_SIZE) % FIFO_SIZE;
}

void fifo_reset() {
    speech_fifo.write_index = 0;
    speech_fifo.read_index = 0;
    speech_fifo.bit_count = 0;
    speech_fifo.shift = 0;
    speech_fifo.received = 0;
}

namespace {

// The FIFO as a bit source for the frame layout: the host keeps it topped up with 0xFF
// bytes, so no frame stops short.
struct FifoBits {
    int read(int n) { return fifo_read_bits(n); }
    bool exhausted() const { return false; }
};

}  // namespace

void decode_frame(ChipId chip) {
    // All fields are read before any target changes.
    FifoBits bits;
    const LpcFrame f = read_frame_fields(bits, chip).frame;
    playback_voice.chip = chip;
    playback_voice.set_targets(f);
}

void set_frame_targets(int energy, int repeat, int pitch, const int* k, ChipId chip) {
    playback_voice.chip = chip;
    playback_voice.set_targets(energy, repeat, pitch, k);
}
