// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/pitch_tracker.h"

#include <algorithm>
#include <cmath>

#include "encoder/lpc_math.h"

namespace {

constexpr int FRAME = 200;
constexpr int WINDOW = 400;
constexpr double JUMP_COST = 2.0;      // per octave between neighbouring frames
constexpr double GUARD_BONUS = 0.1;    // for the period the octave guard chose
constexpr double TRACKED = 0.3;        // periodicity from which a frame joins the track
constexpr int MAX_CANDIDATES = 5;
constexpr double WHITE_VOICED = 0.4;   // whitened correlation from which the periodicity counts as voicing

double refined_peak(const double* r, int lag) {
    double period = lag;
    if (lag > MIN_LAG && lag < MAX_LAG) {
        double a = r[lag - 1], b = r[lag], c = r[lag + 1];
        double d = a - 2 * b + c;
        if (d < 0) period += 0.5 * (a - c) / d;
    }
    return period;
}

// Second-order Butterworth low-pass section, by the bilinear transform.
struct Biquad {
    double b0, b1, b2, a1, a2, z1 = 0, z2 = 0;
    Biquad(double cutoff, double rate) {
        double w = std::tan(M_PI * cutoff / rate);
        double n = 1.0 / (1.0 + std::sqrt(2.0) * w + w * w);
        b0 = w * w * n;
        b1 = 2 * b0;
        b2 = b0;
        a1 = 2.0 * (w * w - 1.0) * n;
        a2 = (1.0 - std::sqrt(2.0) * w + w * w) * n;
    }
    double run(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The samples low-passed at 900 Hz (fourth order: the formants above it confuse the
// correlation), and zero past their end. Filtered a block at a time as the windows move on,
// so that only the stretch from the current window onwards is held, never a second copy of
// a whole recording.
class LowPass {
public:
    explicit LowPass(const std::vector<float>& samples) : samples_(samples) {}

    // low[from .. from + length), valid until the next call; `from` never goes back.
    const float* window(size_t from, size_t length) {
        if (from - base_ >= KEEP) {
            held_.erase(held_.begin(), held_.begin() + static_cast<long>(from - base_));
            base_ = from;
        }
        while (base_ + held_.size() < from + length) {
            size_t i = base_ + held_.size();
            held_.push_back(i < samples_.size() ? static_cast<float>(second_.run(first_.run(samples_[i]))) : 0.0f);
        }
        return held_.data() + (from - base_);
    }

private:
    static constexpr size_t KEEP = 16384;  // samples dropped at once from the front
    const std::vector<float>& samples_;
    Biquad first_{900, 8000}, second_{900, 8000};
    std::vector<float> held_;
    size_t base_ = 0;  // the index of held_[0]
};

// Normalized cross-correlation of y[0..n) with y[lag..n+lag), given the energy of the first
// (xx) and the running sums of squares of y (squares[i] = y[0]^2 + ... + y[i-1]^2).
double nccf(const float* y, int n, int lag, double xx, const double* squares) {
    double sum[4] = {0, 0, 0, 0};
    int i = 0;
    for (; i + 3 < n; i += 4)
        for (int j = 0; j < 4; j++) sum[j] += static_cast<double>(y[i + j]) * y[i + j + lag];
    for (; i < n; i++) sum[0] += static_cast<double>(y[i]) * y[i + lag];
    double xy = (sum[0] + sum[1]) + (sum[2] + sum[3]);
    double yy = squares[n + lag] - squares[lag];
    double d = std::sqrt(xx * yy);
    return d > 1e-12 ? xy / d : 0.0;
}

// The best normalized correlation, at lags within two samples of `lag`, of the residual of
// y[0..length) after a fourth-order prediction from its own autocorrelation.
double whitened_periodicity(const float* y, int length, int lag) {
    constexpr int ORDER = 4;
    static const std::vector<float> window = hamming_window(WINDOW);
    float w[WINDOW];
    for (int i = 0; i < length; i++) w[i] = y[i] * window[static_cast<size_t>(i)];
    double r[ORDER + 1], a[ORDER + 1], k[ORDER + 1];
    autocorrelate(w, length, ORDER, r);
    if (r[0] <= 0) return 0.0;
    r[0] *= 1.0001;
    levinson(r, ORDER, a, k);
    float e[WINDOW];
    for (int i = 0; i < length; i++) {
        double p = y[i];
        for (int j = 1; j <= ORDER && j <= i; j++) p -= a[j] * y[i - j];
        e[i] = static_cast<float>(p);
    }
    const int from = ORDER, n = length - MAX_LAG - 2 - from;
    double best = 0;
    for (int l = std::max(MIN_LAG, lag - 2); l <= std::min(MAX_LAG + 2, lag + 2); l++) {
        double xy = 0, xx = 0, yy = 0;
        for (int i = from; i < from + n; i++) {
            xy += static_cast<double>(e[i]) * e[i + l];
            xx += static_cast<double>(e[i]) * e[i];
            yy += static_cast<double>(e[i + l]) * e[i + l];
        }
        const double d = std::sqrt(xx * yy);
        if (d > 1e-12) best = std::max(best, xy / d);
    }
    return best;
}

}  // namespace

std::vector<PitchEstimate> track_pitch(const std::vector<float>& samples, int frames, int offset) {
    LowPass low(samples);

    std::vector<PitchEstimate> out(static_cast<size_t>(frames));
    std::vector<std::vector<PitchCandidate>> candidates(static_cast<size_t>(frames));
    double r[MAX_LAG + 1];
    const int n = WINDOW - MAX_LAG;  // correlation length, the longest lag still inside
    double squares[WINDOW + 1];
    for (int f = 0; f < frames; f++) {
        int start = f * FRAME + offset - WINDOW / 2;
        if (start < 0) start = 0;
        const float* y = low.window(static_cast<size_t>(start), WINDOW);
        squares[0] = 0;
        for (int i = 0; i < n + MAX_LAG; i++) squares[i + 1] = squares[i] + static_cast<double>(y[i]) * y[i];
        const double xx = squares[n];
        int best = 0;
        for (int lag = MIN_LAG; lag <= MAX_LAG; lag++) {
            r[lag] = nccf(y, n, lag, xx, squares);
            if (best == 0 || r[lag] > r[best]) best = lag;
        }
        // A multiple of the period correlates almost as well as the period itself: take
        // the shortest lag whose peak comes close to the best one.
        for (int divisor = 4; divisor >= 2; divisor--) {
            int lag = static_cast<int>(std::lround(static_cast<double>(best) / divisor));
            for (int l = std::max(MIN_LAG, lag - 2); l <= std::min(MAX_LAG, lag + 2); l++) {
                if (r[l] >= 0.85 * r[best] && r[l] > 0.3) {
                    best = l;
                    divisor = 1;
                    break;
                }
            }
        }
        // Refine the peak between its neighbours.
        while (best > MIN_LAG && r[best - 1] > r[best]) best--;
        while (best < MAX_LAG && r[best + 1] > r[best]) best++;
        double period = refined_peak(r, best);
        // A correlation that only falls from the shortest lag is the low-passed noise of a
        // fricative, not a period.
        double periodicity = best <= MIN_LAG ? 0.0 : r[best];
        // A whisper is noise through the first formant's resonance, which correlates at a
        // lag of its own period much as a voice does. Whitened (the low band's own
        // prediction removed), a clear voice stays a train of pulses at its period and such
        // noise does not: where the whitened correlation falls below WHITE_VOICED, the
        // frame's voicing is the whitened one. A breathy voice falls below it too; the
        // encoder keeps it voiced by its steady lags (`lag`), which noise does not have.
        // Measured on whispers made of human readings: 55-70 % of their speaking frames
        // unvoiced before, 93-99 % after (espeak-ng's whisper variant 89 %).
        double voicing = periodicity;
        if (periodicity > 0) {
            const double white = whitened_periodicity(y, WINDOW, best);
            if (white < WHITE_VOICED) voicing = std::min(periodicity, std::max(white, 0.0));
        }
        // Nor is a signal whose zero crossings are those of a tone above 1800 Hz voiced.
        // Crossings are counted with a dead band of a tenth of the peak, so that the
        // ripple of a quiet stretch does not count.
        int crossings = 0;
        const float* raw = samples.data();
        int from = std::max(0, start), to = std::min(static_cast<int>(samples.size()), start + WINDOW);
        float peak = 0;
        for (int i = from; i < to; i++) peak = std::max(peak, std::fabs(raw[i]));
        int side = 0;
        for (int i = from; i < to; i++) {
            int now = raw[i] > 0.1f * peak ? 1 : (raw[i] < -0.1f * peak ? -1 : 0);
            if (now != 0 && side != 0 && now != side) crossings++;
            if (now != 0) side = now;
        }
        if (to - from > 1 && crossings * 20 > (to - from) * 9) {
            periodicity = std::min(periodicity, 0.0);
            voicing = std::min(voicing, 0.0);
        }
        out[static_cast<size_t>(f)] = {period, periodicity, voicing, period};
        // The other peaks are candidates for the track too.
        std::vector<PitchCandidate>& c = candidates[static_cast<size_t>(f)];
        if (periodicity < TRACKED) continue;
        c.push_back({period, r[best] + GUARD_BONUS});
        for (int lag = MIN_LAG + 1; lag < MAX_LAG; lag++) {
            if (std::abs(lag - best) <= 2 || r[lag] < r[lag - 1] || r[lag] < r[lag + 1] || r[lag] < 0.25) continue;
            c.push_back({refined_peak(r, lag), r[lag]});
        }
        std::sort(c.begin() + 1, c.end(), [](const PitchCandidate& a, const PitchCandidate& b) { return a.score > b.score; });
        if (c.size() > MAX_CANDIDATES) c.resize(MAX_CANDIDATES);
    }
    std::vector<double> track = smooth_pitch_track(candidates);
    for (int f = 0; f < frames; f++)
        if (track[static_cast<size_t>(f)] > 0) out[static_cast<size_t>(f)].period = track[static_cast<size_t>(f)];
    return out;
}

std::vector<double> smooth_pitch_track(const std::vector<std::vector<PitchCandidate>>& candidates) {
    const size_t n = candidates.size();
    std::vector<double> out(n, 0.0);
    // Viterbi over each run of frames with candidates. Only the costs of the last frame are
    // kept; the back pointers of the whole run are kept in one flat array (first[t - f] is
    // where frame t's begin), a few bytes per candidate.
    std::vector<double> cost, before_cost;
    std::vector<int> from;
    std::vector<size_t> first;
    size_t f = 0;
    while (f < n) {
        if (candidates[f].empty()) {
            f++;
            continue;
        }
        size_t end = f;
        while (end < n && !candidates[end].empty()) end++;
        from.clear();
        first.clear();
        for (size_t t = f; t < end; t++) {
            const std::vector<PitchCandidate>& now = candidates[t];
            first.push_back(from.size());
            before_cost.swap(cost);
            cost.assign(now.size(), 0.0);
            from.resize(from.size() + now.size(), -1);
            int* b = from.data() + first.back();
            for (size_t i = 0; i < now.size(); i++) {
                double local = 1.0 - now[i].score;
                if (t == f) {
                    cost[i] = local;
                    continue;
                }
                const std::vector<PitchCandidate>& before = candidates[t - 1];
                double best = 1e300;
                for (size_t j = 0; j < before.size(); j++) {
                    double jump = JUMP_COST * std::fabs(std::log2(now[i].period / before[j].period));
                    double total = before_cost[j] + jump;
                    if (total < best) {
                        best = total;
                        b[i] = static_cast<int>(j);
                    }
                }
                cost[i] = best + local;
            }
        }
        int i = static_cast<int>(std::min_element(cost.begin(), cost.end()) - cost.begin());
        for (size_t t = end; t-- > f;) {
            out[t] = candidates[t][static_cast<size_t>(i)].period;
            i = from[first[t - f] + static_cast<size_t>(i)];
        }
        f = end;
    }
    return out;
}
