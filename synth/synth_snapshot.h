// What the synthesizer shares with playback, kept across a rendering of our own: the
// targets, the filter memory, the decoder's bit reader, the status and the volume.
#pragma once

#include "synth/frame_synth.h"
#include "synth/speech_fifo.h"

struct SynthSnapshot {
    SynthParams params = synth_params;
    LatticeState lattice = lattice_state;
    int32_t fifo_bit_count = speech_fifo.bit_count;
    int32_t fifo_shift = speech_fifo.shift;
    int32_t status = play_status.load();
    int32_t volume = volume_level.load();
    SynthSnapshot() = default;
    SynthSnapshot(const SynthSnapshot&) = delete;
    SynthSnapshot& operator=(const SynthSnapshot&) = delete;
    ~SynthSnapshot() {
        synth_params = params;
        lattice_state = lattice;
        speech_fifo.bit_count = fifo_bit_count;
        speech_fifo.shift = fifo_shift;
        play_status = status;
        volume_level = volume;
    }
};
