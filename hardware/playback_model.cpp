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

namespace {

bool is_talkie(PlaybackModel model) { return model == PlaybackModel::talkie || model == PlaybackModel::talkie32; }

// The frames of `bytes` read in `from`'s layout, laid out again in `to`'s up to the stop
// frame: what a player of the other layout reads for the same frames.
std::vector<uint8_t> laid_out(const uint8_t* bytes, int64_t length, ChipId from, ChipId to) {
    std::vector<LpcFrame> frames;
    int64_t bits = CHAIN_ENDING_BITS;
    BitReader reader(bytes, length);
    for (LpcFrame f = reader.read_frame(from); f.energy != STOP_ENERGY; f = reader.read_frame(from)) {
        frames.push_back(f);
        bits += frame_bit_length(f, to);
    }
    std::vector<uint8_t> out(static_cast<size_t>((bits + 7) / 8));
    BitWriter writer(out.data(), static_cast<int64_t>(out.size()));
    for (const LpcFrame& f : frames) writer.write_frame(f, to);
    writer.write(CHAIN_ENDING, CHAIN_ENDING_BITS);
    out.resize(static_cast<size_t>(writer.stored()));
    return out;
}

// The bytes the model reads: the talkie players' layout is tms5220's.
struct ModelBytes {
    std::vector<uint8_t> converted;
    const uint8_t* bytes;
    int64_t length;

    ModelBytes(const ModelOptions& options, const uint8_t* data, int64_t size) : bytes(data), length(size) {
        if (!is_talkie(options.model) || options.chip == ChipId::tms5220) return;
        converted = laid_out(data, size, options.chip, ChipId::tms5220);
        bytes = converted.data();
        length = static_cast<int64_t>(converted.size());
    }
};

// The editor's own synthesizer over the bytes, one frame per 200 samples.
ModelRender brantholm_render(const ModelOptions& options, const uint8_t* bytes, int64_t length);

}  // namespace

ModelRender model_render(const ModelOptions& options, const uint8_t* data, int64_t size) {
    const ModelBytes in(options, data, size);
    switch (options.model) {
        case PlaybackModel::chip: return chip_render(options.chip, in.bytes, in.length, options.volume);
        case PlaybackModel::talkie: return talkie_render(true, in.bytes, in.length, options.volume);
        case PlaybackModel::talkie32: return talkie_render(false, in.bytes, in.length, options.volume);
        case PlaybackModel::brantholm: break;
    }
    return brantholm_render(options, in.bytes, in.length);
}

namespace {

// Playback's own path (synth/chain_render.h): the frames as the chip's FIFO hands them
// over (0xFF past the end), a voice of its own from a reset whose noise is seeded as a
// playback pass seeds it, so the samples are exactly those render_chain gives. The clip
// report is the voice's: samples whose lattice output reached CLIP_LEVEL.
ModelRender brantholm_render(const ModelOptions& options, const uint8_t* bytes, int64_t length) {
    ModelRender render;
    render.full_scale = CLIP_LEVEL;
    const int heard = std::clamp(options.volume, 0, 4);
    SynthVoice voice(options.chip);
    voice.noise = VoiceNoise::seeded(options.noise_seed);
    voice.reset();
    BitReader reader(bytes, length);
    int32_t u[FRAME_SAMPLES];
    LpcFrame frame;
    do {
        frame = reader.read_frame(options.chip);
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

std::vector<LpcFrame> model_frames(const ModelOptions& options, const uint8_t* data, int64_t size) {
    const ModelBytes in(options, data, size);
    if (options.model == PlaybackModel::chip) return chip_frames(options.chip, in.bytes, in.length);
    const ChipId layout = is_talkie(options.model) ? ChipId::tms5220 : options.chip;
    std::vector<LpcFrame> frames;
    BitReader reader(in.bytes, in.length);
    LpcFrame frame;
    do {
        frame = reader.read_frame(layout);
        frames.push_back(frame);
    } while (frame.energy != STOP_ENERGY);
    return frames;
}
