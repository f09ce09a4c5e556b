// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/energy_path.h"

#include <algorithm>

namespace {

constexpr int BLOCK = FRAME_SAMPLES;
constexpr int ENERGY_REACH = 1;
// A sample that wraps (or clips beyond the share allowed) costs as much as a block
// heard a good deal worse: the search keeps clear of it wherever some sequence can.
constexpr double MARK_COST = 1000;

bool speaking(const LpcFrame& f) { return f.energy >= 1 && f.energy <= 14; }

struct State {
    TargetVoice voice;
    ClosedLoop::PathBands bands;
    double cost = 0;
    double budget = 0;  // clipped samples still allowed, as refine_closed_loop counts them
};

// Plays `frame` as frame f from `s`, adding what its block costs.
void play(State& s, const LpcFrame& frame, int f, const ClosedLoop& loop, const RefineOptions& options) {
    float heard[BLOCK];
    FrameMarks marks;
    target_frame(s.voice, frame, heard, &marks);
    double bands[ClosedLoop::BANDS];
    s.cost += loop.path_error(heard, f, frame.pitch, options.target, s.bands, bands);
    s.budget += std::max(options.allow_clip, 0.0) * BLOCK;
    const double over = std::max(0.0, marks.clipped - s.budget);
    s.budget = std::max(0.0, s.budget - marks.clipped);
    s.cost += MARK_COST * (marks.wrapped + marks.overflowed + over);
    s.bands.push(bands);
}

State start_state(const RefineOptions& options) {
    State s;
    s.voice = target_voice(options.target, options.chip);
    return s;
}

const LpcFrame& frame_at(const std::vector<LpcFrame>& frames, int f) {
    static const LpcFrame stop{STOP_ENERGY, 0, 0, {}};
    return f < static_cast<int>(frames.size()) ? frames[static_cast<size_t>(f)] : stop;
}

}  // namespace

double energy_path_cost(const std::vector<LpcFrame>& frames, const std::vector<float>& samples,
                        const RefineOptions& options) {
    ClosedLoop loop(samples, nullptr, options.input_scale);
    State s = start_state(options);
    for (int f = 0; f <= static_cast<int>(frames.size()); f++) {
        loop.prepare_input(f);
        play(s, frame_at(frames, f), f, loop, options);
    }
    return s.cost;
}

namespace {

// The Viterbi search over `choices[f]` (one or more frames for each frame f; the stop frame
// follows the last): each choice of frame f keeps the cheapest way into it, with the voice
// and band amplitudes that way leaves. The frames take the cheapest sequence's choices when
// it costs less than `start_cost`; returns the cost of the frames left.
double choose_jointly(std::vector<LpcFrame>& frames, const std::vector<std::vector<LpcFrame>>& choices,
                      const std::vector<float>& samples, const RefineOptions& options, WorkerPool& pool,
                      double start_cost) {
    const int n = static_cast<int>(frames.size());
    ClosedLoop loop(samples, nullptr, options.input_scale);
    std::vector<State> states{start_state(options)};
    // For each frame, the state of the frame before that each of its choices came from;
    // the stop frame has one state: the end of the cheapest sequence.
    std::vector<std::vector<int>> from(static_cast<size_t>(n + 1));
    const std::vector<LpcFrame> stop{frame_at(frames, n)};
    for (int f = 0; f <= n; f++) {
        loop.prepare_input(f);
        const std::vector<LpcFrame>& here = f < n ? choices[static_cast<size_t>(f)] : stop;
        const int m = static_cast<int>(states.size()), c = static_cast<int>(here.size());
        std::vector<State> tried(static_cast<size_t>(m * c));
        pool.run(m * c, [&](int i) {
            State& s = tried[static_cast<size_t>(i)];
            s = states[static_cast<size_t>(i / c)];
            play(s, here[static_cast<size_t>(i % c)], f, loop, options);
        });
        // Each choice keeps the cheapest way into it (the first on a tie).
        std::vector<State> next(static_cast<size_t>(c));
        std::vector<int>& came = from[static_cast<size_t>(f)];
        came.assign(static_cast<size_t>(c), 0);
        for (int j = 0; j < c; j++) {
            int best = j;
            for (int s = 1; s < m; s++)
                if (tried[static_cast<size_t>(s * c + j)].cost < tried[static_cast<size_t>(best)].cost) best = s * c + j;
            next[static_cast<size_t>(j)] = tried[static_cast<size_t>(best)];
            came[static_cast<size_t>(j)] = best / c;
        }
        states = std::move(next);
    }
    // The search carries one voice per choice, so the sequence it finds is not always
    // cheaper than the one it started from: then that one stays.
    if (!(states[0].cost < start_cost)) return start_cost;
    int state = from[static_cast<size_t>(n)][0];
    for (int g = n - 1; g >= 0; g--) {
        frames[static_cast<size_t>(g)] = choices[static_cast<size_t>(g)][static_cast<size_t>(state)];
        state = from[static_cast<size_t>(g)][static_cast<size_t>(state)];
    }
    return states[0].cost;
}

}  // namespace

double choose_energies(std::vector<LpcFrame>& frames, const std::vector<float>& samples, const RefineOptions& options,
                       WorkerPool& pool) {
    std::vector<std::vector<LpcFrame>> choices(frames.size());
    for (size_t f = 0; f < frames.size(); f++) {
        const LpcFrame& fr = frames[f];
        if (!speaking(fr)) {
            choices[f] = {fr};
            continue;
        }
        for (int e = std::max(1, fr.energy - ENERGY_REACH); e <= std::min(14, fr.energy + ENERGY_REACH); e++) {
            LpcFrame alt = fr;
            alt.energy = e;
            choices[f].push_back(alt);
        }
    }
    return choose_jointly(frames, choices, samples, options, pool, energy_path_cost(frames, samples, options));
}

