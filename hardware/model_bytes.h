// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes a model reads for a chain: the talkie players read the tms5220 layout, so a
// chain of another chip reaches them with the same frames laid out as tms5220 frames.
#pragma once

#include <cstdint>
#include <vector>

#include "hardware/playback_model.h"

inline bool is_talkie(PlaybackModel model) {
    return model == PlaybackModel::talkie || model == PlaybackModel::talkie32;
}

struct ModelBytes {
    std::vector<uint8_t> converted;
    const uint8_t* bytes;
    int64_t length;

    ModelBytes(const ModelOptions& options, const uint8_t* data, int64_t size);
    ModelBytes(const ModelBytes&) = delete;  // `bytes` may point into `converted`
};
