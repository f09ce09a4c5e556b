// SPDX-License-Identifier: GPL-3.0-or-later
#include "transform/gain_reach.h"

#include "transform/model_voice.h"

bool gain_reach_clean(const std::vector<FrameMarks>& without, const std::vector<FrameMarks>& with, FrameRange range,
                      int after) {
    if (with.empty()) return false;
    const int stop = static_cast<int>(with.size()) - 1;
    // The stop frame plays the range's last frame out when the range ends the chain.
    const int strict_last = range.last + 1 >= stop ? stop : range.last + after;
    for (int j = range.first < 0 ? 0 : range.first; j <= stop; j++) {
        const size_t i = static_cast<size_t>(j);
        if (marks_clean(with[i])) continue;
        if (j <= strict_last || i >= without.size() || marks_clean(without[i])) return false;
    }
    return true;
}
