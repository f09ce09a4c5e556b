// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/frame_synth.h"

#include "synth/speech_fifo.h"

SynthVoice playback_voice = [] {
    // Every target step names its chip (decode_frame, set_frame_targets, a selection pass),
    // and every pass seeds the noise (playback_restart, play_frames).
    return SynthVoice(ChipId::tms5220);
}();
LatticeState& lattice_state = playback_voice.lattice;
SynthParams& synth_params = playback_voice.params;
std::atomic<int32_t> volume_level{2};
std::atomic<int32_t> play_status{0};

void synth_reset() {
    play_status = 0;
    // Drops the rest of a half-read byte; the ring's indices and its unread bytes stay.
    speech_fifo.bit_count = 0;
    speech_fifo.shift = 0;
    playback_voice.reset();
}

void synth_frame(uint8_t* out) { playback_voice.frame(out, volume_level.load(std::memory_order_relaxed)); }
