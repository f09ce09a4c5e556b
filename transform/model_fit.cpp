// SPDX-License-Identifier: GPL-3.0-or-later
#include "transform/model_fit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "transform/chain_transforms.h"
#include "transform/frame_bytes.h"
#include "transform/gain_reach.h"
#include "transform/model_voice.h"

namespace {

bool speaking(const LpcFrame& f) { return f.energy > SILENCE_ENERGY && f.energy < STOP_ENERGY; }

FrameMarks played(ModelVoice voice, const LpcFrame& frame) { return model_voice_frame(voice, frame); }

// The energy, from energy - 1 down to 1, at which `frame` first plays clean after `voice`;
// 0 when none does (a frame that does not speak has none to try).
int own_energy(const ModelVoice& voice, const LpcFrame& frame) {
    LpcFrame candidate = frame;
    for (int e = frame.energy - 1; speaking(frame) && e >= 1; e--) {
        candidate.energy = e;
        if (marks_clean(played(voice, candidate))) return e;
    }
    return 0;
}

// A way of lowering the frames before a dirty frame: frames first..last each by `steps`
// (at least to energy 1), `cost` the steps that takes.
struct Lowering {
    int first, last, steps, cost;
};

class Fitter {
  public:
    Fitter(std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip)
        : m_frames(frames), m_start(model, chip), m_voices(FIT_REACH + 2, m_start) {
        m_count = static_cast<int>(frames.size());
        for (int j = 0; j < m_count; j++)
            if (frames[static_cast<size_t>(j)].energy == STOP_ENERGY) m_count = j;
    }

    // Frames 0..count-1 and then the stop frame, in order. Returns the frames that stay dirty.
    std::vector<FrameLeft> fit() {
        std::vector<FrameLeft> left;
        voice(0) = m_start;
        for (int j = 0; j <= m_count; j++) {
            if (!marks_clean(played(voice(j), at(j))) && !fit_own(j) && !reach_back(j))
                left.push_back({j, {}, std::min(FIT_REACH, j)});
            voice(j + 1) = voice(j);
            model_voice_frame(voice(j + 1), at(j));
        }
        return left;
    }

  private:
    // The voice as frame j starts: kept for the FIT_REACH + 1 frames before the one fitted.
    ModelVoice& voice(int j) { return m_voices[static_cast<size_t>(j) % m_voices.size()]; }
    LpcFrame at(int j) const { return j < m_count ? m_frames[static_cast<size_t>(j)] : stop_frame(); }
    int& energy(int j) { return m_frames[static_cast<size_t>(j)].energy; }

    bool fit_own(int j) {
        if (j == m_count) return false;
        const int e = own_energy(voice(j), at(j));
        if (e == 0) return false;
        energy(j) = e;
        return true;
    }

    // Plays frames first..j from the voice before `first` with the energies of `trial`
    // (trial[i] for frame first + i), each dirty one lowered further by its own fewest steps
    // when `refit`. True when all of them play clean; the voices before first + 1 .. j are
    // those of the trial.
    bool play_trial(int first, int j, std::vector<int>& trial, bool refit) {
        for (int i = first; i <= j; i++) {
            LpcFrame f = at(i);
            if (i < m_count) f.energy = trial[static_cast<size_t>(i - first)];
            if (!marks_clean(played(voice(i), f))) {
                const int e = refit ? own_energy(voice(i), f) : 0;
                if (e == 0) return false;
                f.energy = e;
                trial[static_cast<size_t>(i - first)] = e;
            }
            if (i < j) {
                voice(i + 1) = voice(i);
                model_voice_frame(voice(i + 1), f);
            }
        }
        return true;
    }

    // The energies of frames l.first..j once `l` lowers them.
    std::vector<int> lowered(const Lowering& l, int j) const {
        std::vector<int> trial;
        for (int i = l.first; i <= j; i++) {
            int e = at(i).energy;
            if (i <= l.last && i < j && speaking(at(i))) e = std::max(1, e - l.steps);
            trial.push_back(e);
        }
        return trial;
    }

    // Lowers frames before frame j, the cheapest way found that makes them and frame j
    // clean: ways in order of the steps they take, nearer frames first.
    bool reach_back(int j) {
        const int reach = std::min(FIT_REACH, j);
        if (reach == 0) return false;
        const int from = j - reach;
        std::vector<Lowering> ways;
        for (int d = 1; d <= reach; d++)
            for (int s = 1; s < STOP_ENERGY - 1; s++)
                for (bool alone : {false, true}) {
                    if (alone && d == 1) continue;
                    Lowering l{j - d, alone ? j - d : j - 1, s, 0};
                    for (int i = l.first; i <= l.last; i++)
                        if (speaking(at(i))) l.cost += std::min(s, at(i).energy - 1);
                    if (l.cost > 0) ways.push_back(l);
                }
        std::stable_sort(ways.begin(), ways.end(), [](const Lowering& a, const Lowering& b) {
            return a.cost != b.cost ? a.cost < b.cost : a.first > b.first;
        });
        // The voices before frames from..j as they stand: a way starting at frame i
        // plays on from the voice before it, which an earlier trial may have replaced.
        std::vector<ModelVoice> kept;
        for (int i = from; i <= j; i++) kept.push_back(voice(i));
        auto restore = [&](int first) { voice(first) = kept[static_cast<size_t>(first - from)]; };
        // Frames from..j - 1 at energy 1 are the most any way lowers them: when that does
        // not play clean, no way is tried (the voices after `from` are replayed below).
        std::vector<int> lowest = lowered({from, j - 1, STOP_ENERGY, 0}, j);
        bool found = play_trial(from, j, lowest, true);
        std::vector<int> trial, last_tried;
        for (size_t w = 0; found && w < ways.size(); w++) {
            trial = lowered(ways[w], j);
            const int first = ways[w].first;
            if (trial == last_tried) continue;
            last_tried = trial;
            restore(first);
            if (play_trial(first, j, trial, true)) {
                raise_again(first, j, trial, restore);
                for (int i = first; i <= j && i < m_count; i++) energy(i) = trial[static_cast<size_t>(i - first)];
                replay(from, j);
                return true;
            }
        }
        replay(from, j);
        return false;
    }

    // Each frame of the trial below its energy before, earliest first, one step louder at a
    // time as long as frames first..j stay clean.
    template <typename Restore>
    void raise_again(int first, int j, std::vector<int>& trial, Restore restore) {
        for (int i = first; i <= j && i < m_count; i++) {
            const size_t t = static_cast<size_t>(i - first);
            while (trial[t] < at(i).energy) {
                std::vector<int> louder = trial;
                louder[t]++;
                restore(first);
                if (!play_trial(first, j, louder, false)) break;
                trial = louder;
            }
        }
    }

    // The voices before from + 1 .. j from the frames as they stand.
    void replay(int from, int j) {
        for (int i = from; i < j; i++) {
            voice(i + 1) = voice(i);
            model_voice_frame(voice(i + 1), at(i));
        }
    }

    std::vector<LpcFrame>& m_frames;
    int m_count = 0;
    ModelVoice m_start;
    std::vector<ModelVoice> m_voices;
};

}  // namespace

std::vector<FrameMarks> bytes_model_marks(const std::vector<uint8_t>& bytes, PlaybackModel model, ChipId chip) {
    // Marks do not depend on the volume; the synthesizer's clip count reads best at full volume.
    const ModelRender render =
        model_render({model, chip, 4, MODEL_MARK_SEED}, bytes.data(), static_cast<int64_t>(bytes.size()));
    return render.frames;
}

std::vector<FrameMarks> frames_model_marks(const std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip) {
    std::vector<uint8_t> bytes;
    if (!frames_to_bytes(frames, bytes, chip)) return {};
    return bytes_model_marks(bytes, model, chip);
}

ModelFit frames_fit_model(std::vector<LpcFrame>& frames, PlaybackModel model, ChipId chip) {
    const std::vector<LpcFrame> before = frames;
    std::vector<FrameLeft> stepped = Fitter(frames, model, chip).fit();
    ModelFit fit;
    for (size_t j = 0; j < frames.size(); j++) fit.changed += frames[j].energy != before[j].energy;
    // What is left is what the chain as written plays dirty.
    const std::vector<FrameMarks> marks = frames_model_marks(frames, model, chip);
    for (size_t j = 0; j < marks.size(); j++) {
        if (marks_clean(marks[j])) continue;
        FrameLeft left{static_cast<int>(j), marks[j], std::min(FIT_REACH, static_cast<int>(j))};
        for (const FrameLeft& s : stepped)
            if (s.frame == left.frame) left.reach = s.reach;
        fit.left.push_back(left);
    }
    return fit;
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
    const std::vector<FrameMarks> without = frames_model_marks(frames, model, chip);
    auto is_clean = [&](int steps) {
        if (frames.empty()) return gain_reach_clean(without, without, range, 0);
        return gain_reach_clean(without, frames_model_marks(transform_gain(frames, steps, range), model, chip), range, 0);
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
