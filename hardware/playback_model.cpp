// SPDX-License-Identifier: GPL-3.0-or-later
#include "hardware/playback_model.h"

#include <algorithm>
#include <cstdlib>

#include "hardware/chip_voice.h"
#include "hardware/model_bytes.h"
#include "hardware/model_trace.h"
#include "hardware/talkie_voice.h"
#include "chain/bit_io.h"
#include "synth/synth_voice.h"

namespace {

// Turns model names into enum values and back, and gives the entry points that render a chain or
// list the frames a model reads from it. The names are found by enum value, so their order must
// stay that of PlaybackModel. Both entry points take the same bytes and options: rendering goes
// through a throwaway trace, while listing reads frames up to the stop frame. For a talkie model,
// a chain in another chip's layout is first rewritten as tms5220 frames.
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

// The frames of `bytes` read in `from`'s layout, laid out again in `to`'s up to the stop
// frame: what a player of the other layout reads for the same frames.
std::vector<uint8_t> laid_out(const uint8_t* bytes, int64_t length, ChipId from, ChipId to) {
    std::vector<LpcFrame> frames;
    // Counting starts with the ending, because the loop stops before the stop frame is added.
    int64_t bits = CHAIN_ENDING_BITS;
    BitReader reader(bytes, length);
    for (LpcFrame f = reader.read_frame(from); f.energy != STOP_ENERGY; f = reader.read_frame(from)) {
        frames.push_back(f);
        bits += frame_bit_length(f, to);
    }
    // Rounded up to whole bytes: 17 bits need (17 + 7) / 8 = 3.
    std::vector<uint8_t> out(static_cast<size_t>((bits + 7) / 8));
    BitWriter writer(out.data(), static_cast<int64_t>(out.size()));
    for (const LpcFrame& f : frames) writer.write_frame(f, to);
    writer.write(CHAIN_ENDING, CHAIN_ENDING_BITS);
    out.resize(static_cast<size_t>(writer.stored()));
    return out;
}

}  // namespace

ModelBytes::ModelBytes(const ModelOptions& options, const uint8_t* data, int64_t size) : bytes(data), length(size) {
    // Without a conversion `bytes` points into the caller's data, which must outlive this object.
    if (!is_talkie(options.model) || options.chip == ChipId::tms5220) return;
    converted = laid_out(data, size, options.chip, ChipId::tms5220);
    bytes = converted.data();
    length = static_cast<int64_t>(converted.size());
}

ModelRender model_render(const ModelOptions& options, const uint8_t* data, int64_t size) {
    ModelTrace trace;
    trace.keep_every = MODEL_RENDER_ONCE;
    model_trace_update(options, data, size, trace);
    // A member of a local is not moved implicitly; without std::move the sample vectors would be
    // copied.
    return std::move(trace.render);
}

std::vector<LpcFrame> model_frames(const ModelOptions& options, const uint8_t* data, int64_t size) {
    const ModelBytes in(options, data, size);
    if (options.model == PlaybackModel::chip) return chip_frames(options.chip, in.bytes, in.length);
    const ChipId layout = is_talkie(options.model) ? ChipId::tms5220 : options.chip;
    std::vector<LpcFrame> frames;
    BitReader reader(in.bytes, in.length);
    LpcFrame frame;
    // The test comes after the push, so the stop frame is in the list too.
    do {
        frame = reader.read_frame(layout);
        frames.push_back(frame);
    } while (frame.energy != STOP_ENERGY);
    return frames;
}
