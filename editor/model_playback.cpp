// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/model_playback.h"

#include <algorithm>

#include "audio/wave_ring.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"
#include "synth/playback_driver.h"
#include "transform/frame_bytes.h"

namespace {

const char* const LABELS[MODEL_COUNT] = {"Synthèse brantholm", "Puce exacte", "Arduino (Talkie)",
                                         "Arduino 32 bits (Talkie)"};

// The pass: the render, the samples first..end of it to queue, and how far queuing came.
struct ModelPass {
    bool running = false;
    ModelRender render;
    int64_t first = 0;  // first sample queued
    int64_t next = 0;   // next sample to queue
    int64_t end = 0;    // one past the last sample to queue
};

// The editor's model and its pass: one record, the window's own.
struct ModelPlayback {
    PlaybackModel model = PlaybackModel::brantholm;
    ModelPass pass;
};

ModelPlayback playing;

// Queues buffers while the ring has room; the last one is padded with silence. Once all
// are queued the ring is told, as after the conversation's last frame.
void hand_over() {
    const FrameSink* sink = playback_sink();
    uint8_t buffer[FRAME_SAMPLES];
    while (playing.pass.next < playing.pass.end) {
        if (!sink->has_room()) return;  // the next tick goes on
        const int64_t count = std::min<int64_t>(FRAME_SAMPLES, playing.pass.end - playing.pass.next);
        std::fill(buffer, buffer + FRAME_SAMPLES, uint8_t{128});
        std::copy_n(playing.pass.render.samples.begin() + playing.pass.next, count, buffer);
        if (!submit_samples(buffer)) {
            playing.pass.end = playing.pass.next;
            break;
        }
        playing.pass.next += count;
    }
    sink->speech_queued();
}

}  // namespace

PlaybackModel editor_model() { return playing.model; }

void set_editor_model(PlaybackModel m) {
    int i = static_cast<int>(m);
    if (i >= 0 && i < MODEL_COUNT) playing.model = m;
}

const char* model_label(PlaybackModel m) {
    int i = static_cast<int>(m);
    return LABELS[i >= 0 && i < MODEL_COUNT ? i : 0];
}

bool model_pass_start(int first, int last, ChipId chip) {
    model_pass_stop();
    if (!chain_is_open()) return false;
    playback_halt();  // the conversation takes no more bytes; the ring is empty
    playing.pass.render = model_render({playing.model, chip, volume_level}, chain_buffer.bytes, chain_buffer.chain_length);
    const auto frames = static_cast<int>(playing.pass.render.frame_start.size());
    const auto total = static_cast<int64_t>(playing.pass.render.samples.size());
    if (frames == 0) return false;
    first = std::clamp(first, 0, frames - 1);
    // From the first sample when the pass starts with the first frame (a model may sound
    // before its first frame's start).
    playing.pass.first = first == 0 ? 0 : playing.pass.render.frame_start[static_cast<size_t>(first)];
    playing.pass.end = last < 0 || last + 1 >= frames ? total : playing.pass.render.frame_start[static_cast<size_t>(last + 1)];
    playing.pass.end = std::max(playing.pass.end, playing.pass.first);
    playing.pass.next = playing.pass.first;
    playing.pass.running = true;
    hand_over();
    return true;
}

void model_pass_stop() {
    playing.pass.running = false;
    playing.pass.next = playing.pass.end = 0;
}

void model_pass_poll() {
    if (playing.pass.running && playing.pass.next < playing.pass.end && playback_sink()->has_room()) hand_over();
}

bool model_pass_running() { return playing.pass.running; }

int64_t model_pass_pending() { return playing.pass.running ? playing.pass.end - playing.pass.next : 0; }

int model_pass_line(int32_t played) {
    if (!playing.pass.running) return -1;
    const std::vector<int32_t>& starts = playing.pass.render.frame_start;
    const int64_t at = playing.pass.first + static_cast<int64_t>(played) * FRAME_SAMPLES;
    auto after = std::upper_bound(starts.begin(), starts.end(), at);
    return std::max(0, static_cast<int>(after - starts.begin()) - 1);
}

std::vector<uint8_t> model_frames_render(const std::vector<LpcFrame>& frames, int volume, ChipId chip) {
    if (playing.model == PlaybackModel::brantholm) return frames_render(frames, volume, chip);
    std::vector<uint8_t> bytes;
    if (!frames_to_bytes(frames, bytes, chip)) return {};
    return model_render({playing.model, chip, volume}, bytes.data(), static_cast<int64_t>(bytes.size())).samples;
}
