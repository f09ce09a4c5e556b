// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/target_intelligibility.h"

#include <cstdio>

#include "recording/stoi.h"

double target_intelligibility(const std::vector<float>& speech, const std::vector<LpcFrame>& frames,
                              EncoderTarget target, ChipId chip, int trimmed_front) {
    // The encoder fits the sound of frame f to input samples f * 200 .. f * 200 + 199:
    // the two line up as they are, after the frames the trim dropped.
    std::vector<float> heard = target_sound(frames, target, target_chip(target, chip));
    heard.insert(heard.begin(), static_cast<size_t>(trimmed_front) * FRAME_SAMPLES, 0.0f);
    heard.resize(speech.size(), 0.0f);
    const double score = stoi(speech, heard, 8000);
    return score > 0 ? score : -1.0;
}

std::string intelligibility_summary(double intelligibility, EncoderTarget target) {
    if (intelligibility < 0) return "";
    char text[80];
    std::snprintf(text, sizeof text, "estimated intelligibility %.2f on %s", intelligibility, target_name(target));
    return text;
}
