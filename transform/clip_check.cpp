// SPDX-License-Identifier: GPL-3.0-or-later
#include "transform/clip_check.h"

#include <algorithm>

#include "synth/synth_voice.h"
#include "transform/gain_reach.h"

namespace {

// Synthesizes frames 0..last (frame `count` is the stop frame) with the noise at `seed`, as
// playback does from a reset, and hands each frame's samples at the clip limit to `clipped`
// until it returns false.
template <typename Clipped>
void render_clips(const std::vector<LpcFrame>& frames, int last, unsigned seed, ChipId chip, Clipped clipped) {
    SynthVoice voice(chip);
    voice.noise = VoiceNoise::seeded(seed);
    int32_t out[FRAME_SAMPLES];
    const int count = static_cast<int>(frames.size());
    for (int n = 0; n <= std::min(last, count); n++) {
        if (n < count) {
            const LpcFrame& f = frames[n];
            voice.set_targets(f.energy, f.repeat, f.pitch, f.k);
        } else {
            const int none[11] = {};
            voice.set_targets(STOP_ENERGY, 1, 0, none);
        }
        if (!clipped(n, voice.frame(out))) return;
    }
}

// The samples of each frame (the stop frame last) that reach the clip limit, added up
// over the seeds.
std::vector<FrameMarks> clip_marks(const std::vector<LpcFrame>& frames, ChipId chip) {
    std::vector<FrameMarks> marks(frames.size() + 1);
    for (unsigned seed = 1; seed <= CLIP_SEEDS; seed++)
        render_clips(frames, static_cast<int>(frames.size()), seed, chip, [&](int n, int clipped) {
            marks[static_cast<size_t>(n)].clipped += clipped;
            return true;
        });
    return marks;
}

}  // namespace

bool frames_clip(const std::vector<LpcFrame>& frames, FrameRange range, ChipId chip) {
    if (!range_valid(frames, range)) return false;
    bool clips = false;
    for (unsigned seed = 1; seed <= CLIP_SEEDS && !clips; seed++)
        render_clips(frames, range.last + 1, seed, chip, [&](int n, int clipped) {
            clips = n >= range.first && clipped > 0;
            return !clips;
        });
    return clips;
}

LoudestGain loudest_gain(const std::vector<LpcFrame>& frames, FrameRange range, ChipId chip) {
    if (!range_valid(frames, range)) return {false, 0};
    int lowest = 15, highest = 0;
    for (int i = range.first; i <= range.last; i++) {
        int e = frames[i].energy;
        if (e >= 1 && e <= 14) {
            lowest = std::min(lowest, e);
            highest = std::max(highest, e);
        }
    }
    if (highest == 0) return {true, 0};
    // The range and the frame after it must not clip; later frames that do not clip without
    // the gain must not clip with it.
    const std::vector<FrameMarks> without = clip_marks(frames, chip);
    auto clips = [&](int steps) {
        return !gain_reach_clean(without, clip_marks(transform_gain(frames, steps, range), chip), range, 1);
    };
    // Beyond these every speaking frame stands at 14, or at 1.
    int low = 1 - highest, high = 14 - lowest;
    if (clips(low)) return {false, low};
    if (!clips(high)) return {true, high};
    // low does not clip, high does: halve the gap, keeping that so.
    while (high - low > 1) {
        int mid = low + (high - low) / 2;
        if (clips(mid))
            high = mid;
        else
            low = mid;
    }
    return {true, low};
}
