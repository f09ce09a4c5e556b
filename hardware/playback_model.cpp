// SPDX-License-Identifier: GPL-3.0-or-later
#include "hardware/playback_model.h"

#include <algorithm>
#include <cstdlib>

#include "hardware/chip_voice.h"
#include "hardware/talkie_voice.h"
#include "chain/bit_io.h"
#include "synth/synth_voice.h"

namespace {

const char* const MODEL_NAMES[MODEL_COUNT] = {"brantholm", "chip", "talkie", "talkie32"};

// The editor's own synthesizer over the bytes, one frame per 200 samples.
ModelRender brantholm_render(ChipId chip, const uint8_t* bytes, int64_t length, int volume);

}  // namespace

const char* model_name(PlaybackModel model) {
    int i = static_cast<int>(model);
    return i >= 0 && i < MODEL_COUNT ? MODEL_NAMES[i] : MODEL_NAMES[0];
}

bool model_from_name(const std::string& name, PlaybackModel* model) {
    for (int i = 0; i < MODEL_COUNT; i++)
        if (name == MODEL_NAMES[i]) {
            *model = static_cast<PlaybackModel>(i);
            return true;
        }
    return false;
}

std::string model_name_list(const char* separator) {
    std::string list;
    for (int i = 0; i < MODEL_COUNT; i++) {
        if (i > 0) list += separator;
        list += MODEL_NAMES[i];
    }
    return list;
}

ModelRender model_render(PlaybackModel model, ChipId chip, const uint8_t* bytes, int64_t length, int volume) {
    switch (model) {
        case PlaybackModel::chip: return chip_render(chip, bytes, length, volume);
        case PlaybackModel::talkie: return talkie_render(true, bytes, length, volume);
        case PlaybackModel::talkie32: return talkie_render(false, bytes, length, volume);
        case PlaybackModel::brantholm: break;
    }
    return brantholm_render(chip, bytes, length, volume);
}

namespace {

// Playback's own path (synth/chain_render.h): the frames as the chip's FIFO hands them
// over (0xFF past the end), a voice of its own from a reset whose noise is playback's
// (std::rand as it stands, window thread), so the samples are exactly those render_chain
// gives. The clip report is the voice's: samples whose lattice output reached CLIP_LEVEL.
ModelRender brantholm_render(ChipId chip, const uint8_t* bytes, int64_t length, int volume) {
    ModelRender render;
    render.full_scale = CLIP_LEVEL;
    const int heard = std::clamp(volume, 0, 4);
    SynthVoice voice(chip);
    voice.noise = VoiceNoise::shared();
    voice.chip = chip;
    voice.reset();
    BitReader reader(bytes, length);
    int32_t u[FRAME_SAMPLES];
    LpcFrame frame;
    do {
        frame = reader.read_frame(chip);
        voice.set_targets(frame);
        const size_t start = render.samples.size();
        render.frame_start.push_back(static_cast<int32_t>(start));
        render.samples.resize(start + FRAME_SAMPLES);
        uint8_t* s = render.samples.data() + start;
        FrameMarks marks;
        marks.clipped = voice.frame(u);
        for (int i = 0; i < FRAME_SAMPLES; i++) {
            s[i] = static_cast<uint8_t>(int64_t{u[i]} * heard / 2048 + 128);
            marks.peak = std::max(marks.peak, std::abs(u[i]));
        }
        render.frames.push_back(marks);
    } while (frame.energy != STOP_ENERGY);
    return render;
}

}  // namespace

std::vector<LpcFrame> model_frames(PlaybackModel model, ChipId chip, const uint8_t* bytes, int64_t length) {
    std::vector<LpcFrame> frames;
    LpcFrame frame;
    if (model == PlaybackModel::chip) return chip_frames(chip, bytes, length);
    if (model == PlaybackModel::talkie || model == PlaybackModel::talkie32) {
        int64_t bit = 0;
        do {
            bit = talkie_read_frame(bytes, length, bit, frame);
            frames.push_back(frame);
        } while (frame.energy != STOP_ENERGY);
        return frames;
    }
    BitReader reader(bytes, length);
    do {
        frame = reader.read_frame(chip);
        frames.push_back(frame);
    } while (frame.energy != STOP_ENERGY);
    return frames;
}
