#include "encoder/pitch_tracker.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int FRAME = 200;
constexpr int WINDOW = 400;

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

// Normalized cross-correlation of y[0..n) at lag `lag` (y[n..n+lag) must exist).
double nccf(const float* y, int n, int lag) {
    double xy = 0, xx = 0, yy = 0;
    for (int i = 0; i < n; i++) {
        xy += static_cast<double>(y[i]) * y[i + lag];
        xx += static_cast<double>(y[i]) * y[i];
        yy += static_cast<double>(y[i + lag]) * y[i + lag];
    }
    double d = std::sqrt(xx * yy);
    return d > 1e-12 ? xy / d : 0.0;
}

}  // namespace

std::vector<PitchEstimate> track_pitch(const std::vector<float>& samples, int frames, int offset) {
    // Low-passed at 900 Hz (fourth order): the formants above it confuse the correlation.
    std::vector<float> low(samples.size() + WINDOW + MAX_LAG + FRAME, 0.0f);
    Biquad first(900, 8000), second(900, 8000);
    for (size_t i = 0; i < samples.size(); i++) low[i] = static_cast<float>(second.run(first.run(samples[i])));

    std::vector<PitchEstimate> out(static_cast<size_t>(frames));
    double r[MAX_LAG + 1];
    const int n = WINDOW - MAX_LAG;  // correlation length, the longest lag still inside
    for (int f = 0; f < frames; f++) {
        int start = f * FRAME + offset - WINDOW / 2;
        if (start < 0) start = 0;
        const float* y = low.data() + start;
        int best = 0;
        for (int lag = MIN_LAG; lag <= MAX_LAG; lag++) {
            r[lag] = nccf(y, n, lag);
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
        double period = best;
        if (best > MIN_LAG && best < MAX_LAG) {
            double a = r[best - 1], b = r[best], c = r[best + 1];
            double d = a - 2 * b + c;
            if (d < 0) period += 0.5 * (a - c) / d;
        }
        // A correlation that only falls from the shortest lag is the low-passed noise of a
        // fricative, not a period.
        double periodicity = best <= MIN_LAG ? 0.0 : r[best];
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
        if (to - from > 1 && crossings * 20 > (to - from) * 9) periodicity = std::min(periodicity, 0.0);
        out[static_cast<size_t>(f)] = {period, periodicity};
    }
    // A median of three keeps single-frame jumps out of the track.
    std::vector<PitchEstimate> smooth = out;
    for (int f = 1; f + 1 < frames; f++) {
        double weakest = std::min({out[static_cast<size_t>(f - 1)].periodicity, out[static_cast<size_t>(f)].periodicity,
                                   out[static_cast<size_t>(f + 1)].periodicity});
        if (weakest < 0.4) continue;
        double p[3] = {out[static_cast<size_t>(f - 1)].period, out[static_cast<size_t>(f)].period,
                       out[static_cast<size_t>(f + 1)].period};
        std::sort(p, p + 3);
        smooth[static_cast<size_t>(f)].period = p[1];
    }
    return smooth;
}
