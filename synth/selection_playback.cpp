// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/selection_playback.h"

#include <algorithm>

#include "chain/chain_format.h"
#include "chain/bit_io.h"
#include "synth/frame_synth.h"
#include "synth/playback_driver.h"
#include "synth/speech_fifo.h"

namespace {

// Frames still to hand over, from `next`; the reader stands at frame `next`.
int32_t next = 0;
int32_t end = 0;  // one past the last frame of the pass
BitReader reader(nullptr, 0);
ChipId pass_chip{};  // set by play_frames

// The frame at the reader into the decoder's targets.
int decode_next() {
    playback_voice.chip = pass_chip;
    const LpcFrame f = reader.read_frame(pass_chip);
    playback_voice.set_targets(f);
    return f.energy;
}

void hand_over() {
    const FrameSink* sink = playback_sink();
    while (next < end) {
        if (!sink->has_room()) return;  // the next tick goes on
        int energy = decode_next();
        if (!sink->submit()) {
            end = next;
            break;
        }
        next++;
        if (energy == STOP_ENERGY) {
            end = next;
            break;
        }
    }
    sink->speech_queued();  // every frame of the pass is queued
}

}  // namespace

void play_frames(int first, int last, ChipId chip) {
    if (!chain_is_open()) return;
    playback_halt();  // stops the sound; the FIFO and the synthesizer start again
    // Where the frames lie: count them up to the stop frame.
    BitReader count(chain_buffer.bytes, chain_buffer.chain_length);
    int frames = 0;
    while (count.read_frame(chip).energy != STOP_ENERGY) frames++;
    int top = std::max(0, frames - 1);
    first = std::clamp(first, 0, frames == 0 ? 0 : top);
    last = std::clamp(last, first, frames == 0 ? 0 : top);

    // The state a playback from the first byte has at frame `first`, on a voice that then
    // becomes playback's, its noise seeded as every pass seeds it.
    SynthVoice start(chip);
    start.noise = VoiceNoise::seeded(PLAYBACK_NOISE_SEED);
    pass_chip = chip;
    reader = BitReader(chain_buffer.bytes, chain_buffer.chain_length);
    int32_t scratch[FRAME_SAMPLES];
    for (int i = 0; i < first; i++) {
        start.set_targets(reader.read_frame(chip));
        start.frame(scratch);
    }
    playback_voice = start;
    next = first;
    end = last + 1;
    hand_over();
}

void selection_playback_stop() { next = end = 0; }

void selection_playback_poll() {
    if (next < end && playback_sink()->has_room()) hand_over();
}

int32_t selection_frames_pending() { return end - next; }
