// SPDX-License-Identifier: GPL-3.0-or-later
#include "transform/clip_check.h"

#include <algorithm>

#include "synth/synth_voice.h"

namespace {

// Plays the chain on a fresh voice from frame 0, because the frames before the range set the state
// it starts from. Their own clips are ignored, and rendering ends at the first clip from
// range.first on.
bool render_clips(const std::vector<LpcFrame>& frames, FrameRange range, unsigned seed, ChipId chip) {
    SynthVoice voice(chip);
    voice.noise = VoiceNoise::seeded(seed);
    int32_t out[FRAME_SAMPLES];
    const int count = static_cast<int>(frames.size());
    const int last = std::min(range.last + 1, count);  // the stop frame is frame `count`
    for (int n = 0; n <= last; n++) {
        if (n < count) {
            const LpcFrame& f = frames[n];
            voice.set_targets(f.energy, f.repeat, f.pitch, f.k);
        } else {
            const int none[11] = {};
            voice.set_targets(STOP_ENERGY, 1, 0, none);
        }
        const int clipped = voice.frame(out);
        if (n >= range.first && clipped > 0) return true;
    }
    return false;
}

}  // namespace

bool frames_clip(const std::vector<LpcFrame>& frames, FrameRange range, ChipId chip) {
    if (!range_valid(frames, range)) return false;
    bool clips = false;
    // Stops at the first seed that clips; false therefore takes all CLIP_SEEDS renderings.
    for (unsigned seed = 1; seed <= CLIP_SEEDS && !clips; seed++) clips = render_clips(frames, range, seed, chip);
    return clips;
}

LoudestGain loudest_gain(const std::vector<LpcFrame>& frames, FrameRange range, ChipId chip) {
    if (!range_valid(frames, range)) return {false, 0};
    // Both start outside 1..14, so highest still at 0 means that no frame of the range speaks.
    int lowest = 15, highest = 0;
    for (int i = range.first; i <= range.last; i++) {
        int e = frames[i].energy;
        if (e >= 1 && e <= 14) {
            lowest = std::min(lowest, e);
            highest = std::max(highest, e);
        }
    }
    if (highest == 0) return {true, 0};
    // Each try applies its gain to the original frames, so tries do not add up.
    auto clips = [&](int steps) { return frames_clip(transform_gain(frames, steps, range), range, chip); };
    // Beyond these every speaking frame stands at 14, or at 1.
    int low = 1 - highest, high = 14 - lowest;
    // With energies 5 and 9, low is -8 and high is 9.
    if (clips(low)) return {false, low};
    if (!clips(high)) return {true, high};
    // low does not clip, high does: halve the gap, keeping that so.
    while (high - low > 1) {
        // The gap is at least 2 here, so mid lies strictly between the two and the loop ends: -8
        // and 9 give 0.
        int mid = low + (high - low) / 2;
        if (clips(mid))
            high = mid;
        else
            low = mid;
    }
    return {true, low};
}
