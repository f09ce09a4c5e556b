// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/energy_path.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int BLOCK = FRAME_SAMPLES;
constexpr int ENERGY_REACH = 1;
// Ways kept into each choice of a frame: a sequence's cost depends on more than the frame
// before (the voice's state, the band envelopes of the last 375 ms), so the cheapest way
// into a choice now is not always the start of the cheapest sequence. Measured on human
// readings and commands (pocketsphinx-testdata, 14 recordings, heard on the target): STOI
// on the chip tms5220 with 1, 2, 3, 4, 5, 8 ways: 0.770, 0.773, 0.776, 0.777, 0.779, 0.780;
// the work grows with the ways (4: the whole encoding takes about 1.6 times as long as
// without the search).
constexpr int WAYS = 4;
// Each step away from the energy the closed loop chose costs this much (a block's cost is
// about 100): of sequences that sound alike the search keeps the closed loop's, so that
// inputs that differ by little (a resampled copy) keep energies that differ by little.
// Measured on the human set: STOI unchanged (0.777 on the chip with 0 or 3).
constexpr double STEP_COST = 3;
// Each bit a repeat saves counts this much for it: a repeat that sounds the same is taken.
// Measured on the human set (chip tms5220): 0, 0.1, 0.3 give 152, 150, 139 bytes per second
// of speech at STOI 0.837, 0.836, 0.831.
constexpr double REPEAT_BIT_COST = 0.1;
// A sample that wraps (or clips beyond the share allowed) costs as much as a block
// heard a good deal worse: the search keeps clear of it wherever some sequence can.
constexpr double MARK_COST = 1000;

bool speaking(const LpcFrame& f) { return f.energy >= 1 && f.energy <= 14; }

struct State {
    TargetVoice voice;
    ClosedLoop::PathBands bands;
    double cost = 0;    // the blocks' path_error, wraps and clips (energy_path_cost)
    double prior = 0;   // what the choices taken cost besides (Choice::prior)
    double budget = 0;  // clipped samples still allowed, as refine_closed_loop counts them
    bool given = true;  // the frames as given so far
    double total() const { return cost + prior; }
};

// One way to make a frame, and what taking it costs besides its sound.
struct Choice {
    LpcFrame frame;
    double prior = 0;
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

// The Viterbi search over `choices[f]` (one or more for each frame f, the first the frame as
// given; the stop frame follows the last): each choice of frame f keeps the `ways` cheapest
// ways into it (sound and priors), each with the voice and band amplitudes it leaves, and the
// frames as given are kept as a way too, so that the search also tries every departure from
// them. The frames take the cheapest sequence's choices when it costs less than `start_cost`
// (the frames as given, whose priors are 0); returns the cost of the frames left
// (energy_path_cost).
double choose_jointly(std::vector<LpcFrame>& frames, const std::vector<std::vector<Choice>>& choices,
                      const std::vector<float>& samples, const RefineOptions& options, WorkerPool& pool,
                      double start_cost, int ways) {
    const int n = static_cast<int>(frames.size());
    ClosedLoop loop(samples, nullptr, options.input_scale);
    std::vector<State> states{start_state(options)};
    // For each frame and each of its states: the state of the frame before it came from,
    // and the choice it took.
    std::vector<std::vector<int>> from(static_cast<size_t>(n + 1)), took(static_cast<size_t>(n + 1));
    const std::vector<Choice> stop{{frame_at(frames, n), 0.0}};
    for (int f = 0; f <= n; f++) {
        loop.prepare_input(f);
        const std::vector<Choice>& here = f < n ? choices[static_cast<size_t>(f)] : stop;
        const int m = static_cast<int>(states.size()), c = static_cast<int>(here.size());
        std::vector<State> tried(static_cast<size_t>(m * c));
        pool.run(m * c, [&](int i) {
            State& s = tried[static_cast<size_t>(i)];
            s = states[static_cast<size_t>(i / c)];
            const Choice& choice = here[static_cast<size_t>(i % c)];
            play(s, choice.frame, f, loop, options);
            s.prior += choice.prior;
        });
        // Each choice keeps its cheapest ways in (the earlier state first on a tie).
        std::vector<State> next;
        std::vector<int>& came = from[static_cast<size_t>(f)];
        std::vector<int>& pick = took[static_cast<size_t>(f)];
        std::vector<int> order(static_cast<size_t>(m));
        for (int j = 0; j < c; j++) {
            for (int s = 0; s < m; s++) order[static_cast<size_t>(s)] = s;
            const int keep = std::min(m, ways);
            std::partial_sort(order.begin(), order.begin() + keep, order.end(), [&](int x, int y) {
                const double cx = tried[static_cast<size_t>(x * c + j)].total(),
                             cy = tried[static_cast<size_t>(y * c + j)].total();
                return cx < cy || (cx == cy && x < y);
            });
            bool given_kept = false;
            for (int w = 0; w < keep; w++) {
                const int s = order[static_cast<size_t>(w)];
                State& way = tried[static_cast<size_t>(s * c + j)];
                way.given = way.given && j == 0;
                given_kept = given_kept || way.given;
                next.push_back(std::move(way));
                came.push_back(s);
                pick.push_back(j);
            }
            for (int s = keep; s < m && j == 0 && !given_kept; s++) {
                State& way = tried[static_cast<size_t>(order[static_cast<size_t>(s)] * c)];
                if (!way.given) continue;
                next.push_back(std::move(way));
                came.push_back(order[static_cast<size_t>(s)]);
                pick.push_back(0);
                break;
            }
        }
        states = std::move(next);
    }
    // The states of the stop frame, cheapest first: the end of the cheapest sequence. The
    // frames as given are among them, so it costs no more than they do; on a tie they stay.
    if (!(states[0].total() < start_cost)) return start_cost;
    int state = from[static_cast<size_t>(n)][0];
    for (int g = n - 1; g >= 0; g--) {
        frames[static_cast<size_t>(g)] =
            choices[static_cast<size_t>(g)][static_cast<size_t>(took[static_cast<size_t>(g)][static_cast<size_t>(state)])].frame;
        state = from[static_cast<size_t>(g)][static_cast<size_t>(state)];
    }
    return states[0].cost;
}

}  // namespace

double choose_energies(std::vector<LpcFrame>& frames, const std::vector<float>& samples, const RefineOptions& options,
                       WorkerPool& pool) {
    std::vector<std::vector<Choice>> choices(frames.size());
    for (size_t f = 0; f < frames.size(); f++) {
        const LpcFrame& fr = frames[f];
        if (!speaking(fr)) {
            choices[f] = {{fr, 0.0}};
            continue;
        }
        choices[f] = {{fr, 0.0}};
        for (int e = std::max(1, fr.energy - ENERGY_REACH); e <= std::min(14, fr.energy + ENERGY_REACH); e++) {
            if (e == fr.energy) continue;
            LpcFrame alt = fr;
            alt.energy = e;
            choices[f].push_back({alt, STEP_COST * std::abs(e - fr.energy)});
        }
    }
    return choose_jointly(frames, choices, samples, options, pool, energy_path_cost(frames, samples, options), WAYS);
}


double choose_repeats(std::vector<LpcFrame>& frames, const std::vector<float>& samples, const RefineOptions& options,
                      WorkerPool& pool) {
    std::vector<std::vector<Choice>> choices(frames.size());
    for (size_t f = 0; f < frames.size(); f++) {
        const LpcFrame& fr = frames[f];
        choices[f] = {{fr, 0.0}};
        // A repeat plays the k in effect: those of the last frame before that carried them,
        // of the same voicing whatever the frame before chooses.
        if (!options.allow_repeat || !speaking(fr) || fr.repeat == 1 || f == 0 || !speaking(frames[f - 1]) ||
            (frames[f - 1].pitch != 0) != (fr.pitch != 0))
            continue;
        LpcFrame repeat = fr;
        repeat.repeat = 1;
        for (int i = 1; i <= 10; i++) repeat.k[i] = 0;
        choices[f].push_back({repeat, -REPEAT_BIT_COST * (fr.pitch != 0 ? 39 : 18)});
    }
    return choose_jointly(frames, choices, samples, options, pool, energy_path_cost(frames, samples, options), WAYS);
}
