// SPDX-License-Identifier: GPL-3.0-or-later
#include "hardware/model_check.h"

#include <algorithm>
#include <cstdio>

namespace {

// The order of the tests decides the word: energy comes first because a silence or stop frame
// carries nothing else of use, then repeat, so a repeat frame with pitch 0 is "repeated" and not
// "unvoiced".
const char* kind_name(const LpcFrame& f) {
    if (f.energy == SILENCE_ENERGY) return "silence";
    if (f.energy == STOP_ENERGY) return "stop";
    if (f.repeat != 0) return "repeated";
    return f.pitch == 0 ? "unvoiced" : "voiced";
}

}  // namespace

std::string check_summary_text(const CheckSummary& s) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "%d frames, %d clip, %d wrap, %lld samples clipped, %lld samples wrapped, largest overshoot %.1f\u00d7",
                  s.frames, s.frames_clipping, s.frames_wrapping, static_cast<long long>(s.clipped),
                  static_cast<long long>(s.wrapped), s.overshoot);
    return text;
}

CheckSummary check_chain(const std::vector<uint8_t>& bytes, PlaybackModel model, ChipId chip, std::string* lines,
                         std::vector<FrameMarks>* marks) {
    // The marks do not depend on the volume.
    const int64_t length = static_cast<int64_t>(bytes.size());
    const ModelOptions options{model, chip};
    ModelRender render = model_render(options, bytes.data(), length);
    std::vector<LpcFrame> frames;
    // The frames are decoded only for the text lines, which need their kind and energy; the totals
    // come from the marks alone.
    if (lines) frames = model_frames(options, bytes.data(), length);
    CheckSummary s;
    s.frames = static_cast<int32_t>(render.frames.size());
    int32_t peak = 0;
    for (size_t j = 0; j < render.frames.size(); j++) {
        const FrameMarks& m = render.frames[j];
        s.frames_clipping += m.clipped > 0;
        s.frames_wrapping += m.wrapped > 0;
        s.clipped += m.clipped;
        s.wrapped += m.wrapped;
        peak = std::max(peak, m.peak);
        // This test stays below the sums, so asking for lines never changes the totals.
        if (!lines || (m.clipped == 0 && m.wrapped == 0)) continue;
        // The bound keeps a frame list shorter than the render from being read past its end; such
        // a frame is described from a default LpcFrame.
        const LpcFrame frame = j < frames.size() ? frames[j] : LpcFrame{};
        char line[160];
        std::snprintf(line, sizeof line, "frame %zu: %s, energy %d, clipped %d, wrapped %d\n", j + 1,
                      kind_name(frame), frame.energy, m.clipped, m.wrapped);
        *lines += line;
    }
    // The peak is the largest of all frames, not a sum: 9011 against a full scale of 2048 gives
    // 4.4. A full scale of 0 gives 0 instead of a division by zero.
    s.overshoot = render.full_scale > 0 ? static_cast<double>(peak) / render.full_scale : 0.0;
    // Moving the marks out empties the render's list, so this must follow the loop that reads it.
    if (marks) *marks = std::move(render.frames);
    return s;
}
