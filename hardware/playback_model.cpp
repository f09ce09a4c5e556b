#include "hardware/playback_model.h"

#include <algorithm>
#include <cstdlib>

#include "hardware/chip_voice.h"
#include "hardware/talkie_voice.h"
#include "synth/chain_frames.h"
#include "synth/frame_synth.h"
#include "synth/speech_fifo.h"
#include "synth/synth_snapshot.h"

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
// over (0xFF past the end), the synthesizer from a reset, the noise from std::rand as it
// stands. The clip report is read back from the samples: at volume v = 1..4 a sample is
// 128 +- 30 v exactly when the lattice output was held at CLIP_LEVEL (= 30 x 2048), and
// short of that otherwise. Volume 0 is rendered at 4 for the marks, then written silent.
// peak comes from the samples too, so it never passes full_scale.
ModelRender brantholm_render(ChipId chip, const uint8_t* bytes, int64_t length, int volume) {
    ModelRender render;
    render.full_scale = CLIP_LEVEL;
    SynthSnapshot keep;
    const bool silent = volume <= 0;
    const int heard = silent ? 4 : std::min(volume, 4);
    volume_level = heard;
    synth_reset();
    const int high = CLIP_LEVEL * heard / 2048 + 128, low = 256 - high;
    ChainFrameReader reader(bytes, length, chip);
    int energy;
    do {
        int repeat, pitch, k[11];
        energy = reader.next_frame(repeat, pitch, k);
        set_frame_targets(energy, repeat, pitch, k, chip);
        const size_t start = render.samples.size();
        render.frame_start.push_back(static_cast<int32_t>(start));
        render.samples.resize(start + FRAME_SAMPLES);
        uint8_t* s = render.samples.data() + start;
        synth_frame(s);
        FrameMarks marks;
        for (int i = 0; i < FRAME_SAMPLES; i++) {
            marks.clipped += s[i] >= high || s[i] <= low;
            marks.peak = std::max(marks.peak, std::abs(s[i] - 128) * 2048 / heard);
        }
        if (marks.clipped > 0) marks.peak = CLIP_LEVEL;
        render.frames.push_back(marks);
    } while (energy != STOP_ENERGY);
    if (silent) std::fill(render.samples.begin(), render.samples.end(), uint8_t{128});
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
    ChainFrameReader reader(bytes, length, chip);
    do {
        frame.energy = reader.next_frame(frame.repeat, frame.pitch, frame.k);
        frames.push_back(frame);
    } while (frame.energy != STOP_ENERGY);
    return frames;
}
