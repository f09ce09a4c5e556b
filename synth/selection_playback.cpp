#include "synth/selection_playback.h"

#include <algorithm>

#include "chain/chain_format.h"
#include "synth/chain_frames.h"
#include "synth/frame_synth.h"
#include "synth/playback_driver.h"
#include "synth/speech_fifo.h"

namespace {

// Frames still to hand over, from `next`; the reader stands at frame `next`.
int32_t next = 0;
int32_t end = 0;  // one past the last frame of the pass
ChainFrameReader reader(nullptr, 0);
ChipId pass_chip = ChipId::tms5220;

// The frame at the reader into the decoder's targets.
int decode_next() {
    int repeat, pitch, k[11];
    int energy = reader.next_frame(repeat, pitch, k);
    set_frame_targets(energy, repeat, pitch, k, pass_chip);
    return energy;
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
    ChainFrameReader count(chain_buffer.bytes, chain_buffer.chain_length, chip);
    int frames = 0;
    for (;;) {
        int repeat, pitch, k[11];
        if (count.next_frame(repeat, pitch, k) == STOP_ENERGY) break;
        frames++;
    }
    int top = std::max(0, frames - 1);
    first = std::clamp(first, 0, frames == 0 ? 0 : top);
    last = std::clamp(last, first, frames == 0 ? 0 : top);

    // The state a playback from the first byte has at frame `first`, on a voice that then
    // becomes playback's (its noise is playback's too: the C library's generator).
    SynthVoice start;
    start.noise = VoiceNoise::shared();
    start.chip = chip;
    pass_chip = chip;
    reader = ChainFrameReader(chain_buffer.bytes, chain_buffer.chain_length, chip);
    int32_t scratch[FRAME_SAMPLES];
    for (int i = 0; i < first; i++) {
        int repeat, pitch, k[11];
        int energy = reader.next_frame(repeat, pitch, k);
        start.set_targets(energy, repeat, pitch, k);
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
