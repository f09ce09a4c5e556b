// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/energy_path.h"

#include <algorithm>
#include <limits>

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

double choose_energies(std::vector<LpcFrame>& frames, const std::vector<float>& samples, const RefineOptions& options,
                       WorkerPool& pool) {
    const int n = static_cast<int>(frames.size());
    const double start_cost = energy_path_cost(frames, samples, options);
    if (n == 0) return start_cost;
    ClosedLoop loop(samples, nullptr, options.input_scale);
    std::vector<State> states{start_state(options)};
    // For each frame, each state's energy and the state of the frame before it came from;
    // the stop frame after the last has one state: the end of the cheapest sequence.
    std::vector<std::vector<int>> energy(static_cast<size_t>(n + 1)), from(static_cast<size_t>(n + 1));
    for (int f = 0; f <= n; f++) {
        loop.prepare_input(f);
        const LpcFrame& fr = frame_at(frames, f);
        std::vector<int> choices;
        if (f < n && speaking(fr))
            for (int e = std::max(1, fr.energy - ENERGY_REACH); e <= std::min(14, fr.energy + ENERGY_REACH); e++)
                choices.push_back(e);
        else
            choices.push_back(fr.energy);
        const int m = static_cast<int>(states.size()), c = static_cast<int>(choices.size());
        std::vector<State> tried(static_cast<size_t>(m * c));
        pool.run(m * c, [&](int i) {
            State& s = tried[static_cast<size_t>(i)];
            s = states[static_cast<size_t>(i / c)];
            LpcFrame alt = fr;
            alt.energy = choices[static_cast<size_t>(i % c)];
            play(s, alt, f, loop, options);
        });
        // Each energy keeps the cheapest way into it (the first on a tie).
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
        energy[static_cast<size_t>(f)] = choices;
        states = std::move(next);
    }
    // The search carries one voice per energy, so the sequence it finds is not always
    // cheaper than the one it started from: then that one stays.
    if (!(states[0].cost < start_cost)) return start_cost;
    int state = from[static_cast<size_t>(n)][0];
    for (int g = n - 1; g >= 0; g--) {
        LpcFrame& out = frames[static_cast<size_t>(g)];
        if (speaking(out)) out.energy = energy[static_cast<size_t>(g)][static_cast<size_t>(state)];
        state = from[static_cast<size_t>(g)][static_cast<size_t>(state)];
    }
    return states[0].cost;
}
