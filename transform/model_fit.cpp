#include "transform/model_fit.h"

#include <algorithm>
#include <cstdlib>

#include "transform/chain_transforms.h"
#include "transform/frame_bytes.h"

namespace {

// Marks do not depend on the volume; the synthesizer's clip count reads best at full volume.
constexpr int MARK_VOLUME = 4;
constexpr unsigned MARK_SEED = 1;

bool clean(const FrameMarks& m) { return m.clipped == 0 && m.wrapped == 0; }

bool speaking(const LpcFrame& f) { return f.energy > SILENCE_ENERGY && f.energy < STOP_ENERGY; }

// The first frame at or after `from` that clips or wraps; frames.size() when none does
// (the stop frame, frames.size(), counts too: its samples ring out the last frame).
size_t first_dirty(const std::vector<FrameMarks>& marks, size_t from) {
    for (size_t j = from; j < marks.size(); j++)
        if (!clean(marks[j])) return j;
    return marks.size();
}

}  // namespace

std::vector<FrameMarks> frames_model_marks(const std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip) {
    // The talkie players read the tms5220 layout whatever the chain's chip.
    const bool talkie = model == PlaybackModel::talkie || model == PlaybackModel::talkie32;
    std::vector<uint8_t> bytes;
    if (!frames_to_bytes(frames, bytes, talkie ? ChipId::tms5220 : chip)) return {};
    const bool seeded = model == PlaybackModel::brantholm;
    const unsigned carry = seeded ? static_cast<unsigned>(std::rand()) : 0;
    if (seeded) std::srand(MARK_SEED);
    ModelRender render = model_render(model, chip, bytes.data(), static_cast<int64_t>(bytes.size()), MARK_VOLUME);
    if (seeded) std::srand(carry);
    return std::move(render.frames);
}

int frames_fit_model(std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip) {
    std::vector<FrameMarks> marks = frames_model_marks(frames, model, chip);
    std::vector<bool> changed(frames.size(), false);
    size_t j = first_dirty(marks, 0);
    while (j < frames.size() && j < marks.size()) {
        // Only a speaking frame above the lowest energy can be lowered; the others stay dirty.
        if (speaking(frames[j]) && frames[j].energy > 1) {
            frames[j].energy--;
            changed[j] = true;
            marks = frames_model_marks(frames, model, chip);
            if (j < marks.size() && !clean(marks[j])) continue;
        }
        j = first_dirty(marks, j + 1);
    }
    return static_cast<int>(std::count(changed.begin(), changed.end(), true));
}

int frames_loudest_gain(const std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip) {
    int lowest = STOP_ENERGY, highest = SILENCE_ENERGY;
    for (const LpcFrame& f : frames)
        if (speaking(f)) {
            lowest = std::min(lowest, f.energy);
            highest = std::max(highest, f.energy);
        }
    auto is_clean = [&](int steps) {
        std::vector<LpcFrame> gained = frames.empty() ? frames : transform_gain(frames, steps, whole_chain(frames));
        std::vector<FrameMarks> marks = frames_model_marks(gained, model, chip);
        return !marks.empty() && first_dirty(marks, 0) == marks.size();
    };
    if (highest == SILENCE_ENERGY) return is_clean(0) ? 0 : NO_CLEAN_GAIN;
    // Beyond these every speaking frame stands at 14, or at 1: nothing changes further.
    int low = 1 - highest, high = 14 - lowest;
    if (!is_clean(low)) return NO_CLEAN_GAIN;
    if (is_clean(high)) return 14;
    // low is clean, high is not: halve the gap, keeping that so.
    while (high - low > 1) {
        int mid = low + (high - low) / 2;
        if (is_clean(mid))
            low = mid;
        else
            high = mid;
    }
    return low;
}
