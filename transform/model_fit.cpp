// SPDX-License-Identifier: GPL-3.0-or-later
#include "transform/model_fit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "hardware/chip_voice.h"
#include "hardware/talkie_voice.h"
#include "synth/synth_voice.h"
#include "transform/chain_transforms.h"
#include "transform/frame_bytes.h"

namespace {

// Marks do not depend on the volume; the synthesizer's clip count reads best at full volume.
constexpr int MARK_VOLUME = 4;
constexpr unsigned MARK_SEED = PLAYBACK_NOISE_SEED;

bool clean(const FrameMarks& m) { return m.clipped == 0 && m.wrapped == 0; }

bool speaking(const LpcFrame& f) { return f.energy > SILENCE_ENERGY && f.energy < STOP_ENERGY; }

// Every model frame by frame: the voice as it stands before a frame, so that a candidate
// for that frame is tried on a copy. A frame's marks depend only on it and the frames
// before it. The synthesizer's noise is seeded as frames_model_marks seeds it.
struct FrameStepper {
    PlaybackModel model;
    ChipVoice chip_voice;
    TalkieVoice talkie_voice;
    SynthVoice synth_voice;

    FrameStepper(PlaybackModel m, ChipId chip) : model(m), synth_voice(chip) {
        if (model == PlaybackModel::brantholm) {
            synth_voice.noise = VoiceNoise::seeded(MARK_SEED);
            synth_voice.chip = chip;
            synth_voice.reset();
        } else if (model == PlaybackModel::chip) {
            chip_voice_start(chip_voice, chip);
            chip_voice_lead_in(chip_voice, ChipOutput{});
        } else {
            talkie_voice_start(talkie_voice, model == PlaybackModel::talkie);
        }
    }
    // Plays `frame` on from the current state; keeps the new state when `keep`.
    FrameMarks play(const LpcFrame& frame, bool keep) {
        FrameMarks marks;
        if (model == PlaybackModel::brantholm) {
            SynthVoice v = synth_voice;
            v.set_targets(frame);
            int32_t u[FRAME_SAMPLES];
            marks.clipped = v.frame(u);
            if (keep) synth_voice = v;
        } else if (model == PlaybackModel::chip) {
            ChipVoice v = chip_voice;
            chip_voice_frame(v, frame, ChipOutput{nullptr, nullptr, &marks});
            if (keep) chip_voice = v;
        } else {
            TalkieVoice v = talkie_voice;
            talkie_voice_frame(v, frame, nullptr, nullptr, &marks);
            if (keep) talkie_voice = v;
        }
        return marks;
    }
};

// The energy index, from energy - 1 down to 1, that first plays clean; `energy` itself
// when none does (lowering the frame then would cost loudness and not remove the damage).
template <typename Try>
int fitted_energy(int energy, Try try_energy) {
    for (int e = energy - 1; e >= 1; e--)
        if (clean(try_energy(e))) return e;
    return energy;
}

int fit_stepped(std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip) {
    FrameStepper stepper(model, chip);
    int changed = 0;
    for (LpcFrame& frame : frames) {
        if (frame.energy == STOP_ENERGY) break;
        if (speaking(frame) && frame.energy > 1 && !clean(stepper.play(frame, false))) {
            const int energy = fitted_energy(frame.energy, [&](int e) {
                LpcFrame candidate = frame;
                candidate.energy = e;
                return stepper.play(candidate, false);
            });
            changed += energy != frame.energy;
            frame.energy = energy;
        }
        stepper.play(frame, true);
    }
    return changed;
}

}  // namespace

std::vector<FrameMarks> frames_model_marks(const std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip) {
    std::vector<uint8_t> bytes;
    if (!frames_to_bytes(frames, bytes, chip)) return {};
    ModelRender render =
        model_render({model, chip, MARK_VOLUME, MARK_SEED}, bytes.data(), static_cast<int64_t>(bytes.size()));
    return std::move(render.frames);
}

int frames_fit_model(std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip) {
    return fit_stepped(frames, model, chip);
}

int frames_loudest_gain(const std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip) {
    return frames_loudest_gain(frames, whole_chain(frames), model, chip);
}

int frames_loudest_gain(const std::vector<LpcFrame>& frames, FrameRange range, PlaybackModel model, ChipId chip) {
    if (!frames.empty() && !range_valid(frames, range)) return NO_CLEAN_GAIN;
    int lowest = STOP_ENERGY, highest = SILENCE_ENERGY;
    for (int j = range.first; j <= range.last && j < static_cast<int>(frames.size()); j++)
        if (speaking(frames[static_cast<size_t>(j)])) {
            lowest = std::min(lowest, frames[static_cast<size_t>(j)].energy);
            highest = std::max(highest, frames[static_cast<size_t>(j)].energy);
        }
    // The frames a gain can make dirty: those of the range, and the stop frame after the last.
    const size_t to = range.last + 1 >= static_cast<int>(frames.size()) ? SIZE_MAX : static_cast<size_t>(range.last) + 1;
    auto is_clean = [&](int steps) {
        std::vector<LpcFrame> gained = frames.empty() ? frames : transform_gain(frames, steps, range);
        std::vector<FrameMarks> marks = frames_model_marks(gained, model, chip);
        if (marks.empty()) return false;
        for (size_t j = static_cast<size_t>(std::max(range.first, 0)); j < marks.size() && j < to; j++)
            if (!clean(marks[j])) return false;
        return true;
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
