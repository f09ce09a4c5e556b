#include "hardware/playback_model.h"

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
