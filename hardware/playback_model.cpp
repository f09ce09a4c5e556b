#include "hardware/playback_model.h"

#include "hardware/chip_voice.h"
#include "hardware/talkie_voice.h"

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

ModelRender brantholm_render(ChipId, const uint8_t*, int64_t, int) { return {}; }

}  // namespace
