// SPDX-License-Identifier: GPL-3.0-or-later
// Where a chain clips or wraps when a playback model plays it: the figures of the command
// line's check and of the web page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chain/chip_variant.h"
#include "hardware/playback_model.h"

// What one chain did on a model, over every frame the model played (the stop frame included).
struct CheckSummary {
    int32_t frames = 0;
    int32_t frames_clipping = 0;  // frames with at least one clipped sample
    int32_t frames_wrapping = 0;  // frames with at least one wrapped sample
    int64_t clipped = 0;          // samples clipped
    int64_t wrapped = 0;          // samples wrapped
    double overshoot = 0.0;       // the largest peak over the model's full scale
};

// "45 frames, 3 clip, 1 wrap, 112 samples clipped, 4 samples wrapped, largest overshoot 4.4×"
std::string check_summary_text(const CheckSummary& s);

// Plays `bytes` through `model` as `chip` reads them; appends one line per frame that clips
// or wraps to *lines when it is not null ("frame 12: voiced, energy 14, clipped 37, wrapped 0",
// frames numbered from 1 as the list shows them).
// The marks of every frame go to *marks when it is not null.
CheckSummary check_chain(const std::vector<uint8_t>& bytes, PlaybackModel model, ChipId chip,
                         std::string* lines, std::vector<FrameMarks>* marks = nullptr);
