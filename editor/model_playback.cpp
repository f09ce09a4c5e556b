// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/model_playback.h"

#include <algorithm>

#include "audio/wave_ring.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"
#include "synth/playback_driver.h"
#include "transform/frame_bytes.h"

namespace {

PlaybackModel model = PlaybackModel::brantholm;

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

ModelPass pass;

// Queues buffers while the ring has room; the last one is padded with silence. Once all
// are queued the ring is told, as after the conversation's last frame.
void hand_over() {
    const FrameSink* sink = playback_sink();
    uint8_t buffer[FRAME_SAMPLES];
    while (pass.next < pass.end) {
        if (!sink->has_room()) return;  // the next tick goes on
        const int64_t count = std::min<int64_t>(FRAME_SAMPLES, pass.end - pass.next);
        std::fill(buffer, buffer + FRAME_SAMPLES, uint8_t{128});
        std::copy_n(pass.render.samples.begin() + pass.next, count, buffer);
        if (!submit_samples(buffer)) {
            pass.end = pass.next;
            break;
        }
        pass.next += count;
    }
    sink->speech_queued();
}

}  // namespace

PlaybackModel editor_model() { return model; }

void set_editor_model(PlaybackModel m) {
    int i = static_cast<int>(m);
    if (i >= 0 && i < MODEL_COUNT) model = m;
}

const char* model_label(PlaybackModel m) {
    int i = static_cast<int>(m);
    return LABELS[i >= 0 && i < MODEL_COUNT ? i : 0];
}

bool model_pass_start(int first, int last, ChipId chip) {
    model_pass_stop();
    if (!chain_is_open()) return false;
    playback_halt();  // the conversation takes no more bytes; the ring is empty
    pass.render = model_render({model, chip, volume_level}, chain_buffer.bytes, chain_buffer.chain_length);
    const auto frames = static_cast<int>(pass.render.frame_start.size());
    const auto total = static_cast<int64_t>(pass.render.samples.size());
    if (frames == 0) return false;
    first = std::clamp(first, 0, frames - 1);
    // From the first sample when the pass starts with the first frame (a model may sound
    // before its first frame's start).
    pass.first = first == 0 ? 0 : pass.render.frame_start[static_cast<size_t>(first)];
    pass.end = last < 0 || last + 1 >= frames ? total : pass.render.frame_start[static_cast<size_t>(last + 1)];
    pass.end = std::max(pass.end, pass.first);
    pass.next = pass.first;
    pass.running = true;
    hand_over();
    return true;
}

void model_pass_stop() {
    pass.running = false;
    pass.next = pass.end = 0;
}

void model_pass_poll() {
    if (pass.running && pass.next < pass.end && playback_sink()->has_room()) hand_over();
}

bool model_pass_running() { return pass.running; }

int64_t model_pass_pending() { return pass.running ? pass.end - pass.next : 0; }

int model_pass_line(int32_t played) {
    if (!pass.running) return -1;
    const std::vector<int32_t>& starts = pass.render.frame_start;
    const int64_t at = pass.first + static_cast<int64_t>(played) * FRAME_SAMPLES;
    auto after = std::upper_bound(starts.begin(), starts.end(), at);
    return std::max(0, static_cast<int>(after - starts.begin()) - 1);
}

std::vector<uint8_t> model_frames_render(const std::vector<LpcFrame>& frames, int volume, ChipId chip) {
    if (model == PlaybackModel::brantholm) return frames_render(frames, volume, chip);
    std::vector<uint8_t> bytes;
    if (!frames_to_bytes(frames, bytes, chip)) return {};
    return model_render({model, chip, volume}, bytes.data(), static_cast<int64_t>(bytes.size())).samples;
}
