// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/chain_render.h"

#include "synth/frame_synth.h"
#include "synth/playback_driver.h"
#include "synth/speech_fifo.h"

namespace {

// The sink's callbacks take no context argument, so they find their output here. It is set only
// while render_chain runs, which allows one render at a time.
std::vector<uint8_t>* collected = nullptr;

void collect_reset() {
    play_status = 0;
    fifo_reset();
    synth_reset();
    collected->clear();
}
// With room at every call, chip_speak never returns early to wait for playback_poll, so the
// conversation runs through to the stop frame inside play_chain.
bool collect_has_room() { return true; }
bool collect_submit() {
    size_t at = collected->size();
    collected->resize(at + FRAME_SAMPLES);
    synth_frame(collected->data() + at);
    return true;
}
void collect_speech_queued() {}

const FrameSink collect_sink = {collect_reset, collect_has_room, collect_submit, collect_speech_queued};

}  // namespace

void render_chain(std::vector<uint8_t>& samples, ChipId chip) {
    collected = &samples;
    // A whole chain is at most 65,536 frames and the stop frame.
    if (samples.capacity() < 4096 * FRAME_SAMPLES) samples.reserve(4096 * FRAME_SAMPLES);
    const FrameSink* previous = playback_sink();
    playback_set_sink(&collect_sink);
    // The pass starts with collect_reset, which empties the samples but keeps the reserved
    // capacity. With no chain open it returns before that reset, and the samples stay as they
    // were.
    play_chain(chip);
    playback_set_sink(previous);
    collected = nullptr;
}

std::vector<uint8_t> frames_render(const std::vector<LpcFrame>& frames, int volume, ChipId chip) {
    SynthVoice voice(chip);
    voice.noise = VoiceNoise::seeded(PLAYBACK_NOISE_SEED);
    std::vector<uint8_t> samples;
    samples.reserve((frames.size() + 1) * FRAME_SAMPLES);
    const int none[11] = {};
    // The extra turn at n == frames.size() adds the stop frame; the size test comes first, so
    // frames[n] is not read there. Three frames without a stop give 4 * 200 = 800 samples.
    for (size_t n = 0; n <= frames.size(); n++) {
        // The chain's stop frame ends the sound as it ends playback.
        const bool stop = n == frames.size() || frames[n].energy == STOP_ENERGY;
        if (stop)
            voice.set_targets(STOP_ENERGY, 1, 0, none);
        else
            voice.set_targets(frames[n].energy, frames[n].repeat, frames[n].pitch, frames[n].k);
        samples.resize(samples.size() + FRAME_SAMPLES);
        voice.frame(samples.data() + samples.size() - FRAME_SAMPLES, volume);
        if (stop) break;
    }
    return samples;
}
