// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/stoi.h"

#include <algorithm>
#include <cmath>

#include <soxr.h>

#include "fft/fft.h"

namespace {

// Scores how closely the band envelopes of one signal follow those of another. stoi resamples both
// to 10 kHz, cuts them to one length, drops the frames where the clean signal is silent and turns
// the rest into band magnitudes, which it correlates over sliding 30-frame segments and averages.
// Both signals go through the same steps with the same window, since every later step pairs frame
// f of one with frame f of the other.
constexpr int RATE = 10000;
constexpr int FRAME = 256;
constexpr int HOP = FRAME / 2;
constexpr int NFFT = 512;
constexpr int BANDS = 15;
constexpr double LOWEST_CENTRE = 150.0;
constexpr int SEGMENT = 30;           // frames: 384 ms
constexpr double BETA_DB = -15.0;     // lower bound of the signal-to-distortion ratio
constexpr double DYNAMIC_RANGE = 40;  // dB below the loudest frame that count as silent

// An empty result also stands for a failed resampling: stoi then cuts both signals to nothing,
// finds no frames and returns 0.
std::vector<double> to_10k(const std::vector<float>& x, int rate) {
    if (rate == RATE || x.empty()) return std::vector<double>(x.begin(), x.end());
    double ratio = static_cast<double>(RATE) / rate;
    // Room for the expected length plus 16 samples of rounding; 8000 samples at 8000 samples/s get
    // 10016 places. The resize to `done` below drops what the resampler did not fill.
    std::vector<float> out(static_cast<size_t>(static_cast<double>(x.size()) * ratio) + 16);
    size_t done = 0;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    if (soxr_oneshot(rate, RATE, 1, x.data(), x.size(), nullptr, out.data(), out.size(), &done, &io, &quality,
                     nullptr) != nullptr)
        return {};
    out.resize(done);
    return std::vector<double>(out.begin(), out.end());
}

// The periodic-free Hann window of the reference implementation: hanning(N + 2) without
// its two zero end points.
std::vector<double> hann(int n) {
    // Dividing by n + 1 keeps the window symmetric with no zero at either end. Copies half a frame
    // apart add up to nearly 1, so the overlap-add of remove_silent_frames roughly keeps the
    // level.
    std::vector<double> w(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) w[static_cast<size_t>(i)] = 0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 1) / (n + 1));
    return w;
}

// Drops the frames of both signals in which the clean one lies more than 40 dB below its
// loudest frame, and puts the rest back together by overlap-add.
void remove_silent_frames(std::vector<double>& x, std::vector<double>& y, const std::vector<double>& w) {
    const int n = static_cast<int>(std::min(x.size(), y.size()));
    std::vector<int> starts;
    std::vector<double> energy;
    for (int at = 0; at + FRAME <= n; at += HOP) {
        double sum = 0;
        for (int i = 0; i < FRAME; i++) sum += std::pow(w[static_cast<size_t>(i)] * x[static_cast<size_t>(at + i)], 2);
        starts.push_back(at);
        // The tiny term keeps the logarithm finite: a frame of zeros gives -3000 dB, not minus
        // infinity.
        energy.push_back(10.0 * std::log10(sum / FRAME + 1e-300));
    }
    // With no whole frame there is no loudest one to look up, so both signals end empty.
    if (starts.empty()) {
        x.clear();
        y.clear();
        return;
    }
    double loudest = *std::max_element(energy.begin(), energy.end());
    std::vector<double> xs, ys;
    int kept = 0;
    for (size_t f = 0; f < starts.size(); f++) {
        // Only the clean signal decides, and the frame goes from both, so they stay aligned.
        if (energy[f] < loudest - DYNAMIC_RANGE) continue;
        // Kept frames close up: if frames 0, 1 and 3 are kept, frame 3 lands at sample 256 instead
        // of 384. The resize then adds zeros at the end and leaves the overlapping half of the
        // frame before for the sums.
        size_t at = static_cast<size_t>(kept) * HOP;
        xs.resize(at + FRAME, 0.0);
        ys.resize(at + FRAME, 0.0);
        for (int i = 0; i < FRAME; i++) {
            xs[at + static_cast<size_t>(i)] += w[static_cast<size_t>(i)] * x[static_cast<size_t>(starts[f] + i)];
            ys[at + static_cast<size_t>(i)] += w[static_cast<size_t>(i)] * y[static_cast<size_t>(starts[f] + i)];
        }
        kept++;
    }
    x = std::move(xs);
    y = std::move(ys);
}

// Band magnitudes [frame][band] of the short-time spectrum.
std::vector<std::vector<double>> band_envelopes(const std::vector<double>& x, const std::vector<double>& w,
                                                const int (&edges)[BANDS + 1]) {
    std::vector<std::vector<double>> out;
    double frame[FRAME], power[NFFT / 2 + 1];
    for (size_t at = 0; at + FRAME <= x.size(); at += HOP) {
        for (int i = 0; i < FRAME; i++) frame[i] = w[static_cast<size_t>(i)] * x[at + static_cast<size_t>(i)];
        power_spectrum(frame, FRAME, NFFT, power);
        std::vector<double> bands(BANDS);
        for (int b = 0; b < BANDS; b++) {
            double sum = 0;
            // The upper edge belongs to the next band, so no bin counts twice.
            for (int k = edges[b]; k < edges[b + 1]; k++) sum += power[k];
            bands[static_cast<size_t>(b)] = std::sqrt(sum);
        }
        out.push_back(std::move(bands));
    }
    return out;
}

// Bins are 10000 / 512, about 19.5 Hz, apart: 133.6 Hz is 6.84 bins and gives 7.
int nearest_bin(double frequency) {
    return static_cast<int>(std::lround(frequency * NFFT / RATE));
}

}  // namespace

double stoi(const std::vector<float>& clean, const std::vector<float>& processed, int rate) {
    std::vector<double> x = to_10k(clean, rate), y = to_10k(processed, rate);
    size_t n = std::min(x.size(), y.size());
    x.resize(n);
    y.resize(n);
    const std::vector<double> w = hann(FRAME);
    remove_silent_frames(x, y, w);

    // Band b spans the bins from the geometric mean of its centre and the one below to that
    // of its centre and the one above.
    int edges[BANDS + 1];
    // Sixteen edges bound fifteen bands. Band 0 takes bins 7 and 8, and the last edge, about 4276
    // Hz, is bin 219, within the 257 values of the power spectrum.
    for (int b = 0; b <= BANDS; b++) edges[b] = nearest_bin(LOWEST_CENTRE * std::pow(2.0, (2.0 * b - 1.0) / 6.0));

    std::vector<std::vector<double>> X = band_envelopes(x, w, edges), Y = band_envelopes(y, w, edges);
    const int frames = static_cast<int>(X.size());
    // Thirty frames take 29 * 128 + 256 = 3968 samples, about 0.4 s at 10 kHz after the silence is
    // gone.
    if (frames < SEGMENT) return 0.0;
    // 1 + 10^(15/20), about 6.62: the most a scaled processed magnitude may exceed the clean one
    // by, as a factor.
    const double limit = 1.0 + std::pow(10.0, -BETA_DB / 20.0);
    double total = 0;
    int count = 0;
    double xs[SEGMENT], ys[SEGMENT];
    // m is one past the segment's last frame and moves by one frame, so 100 frames give 71
    // segments of 15 correlations each.
    for (int m = SEGMENT; m <= frames; m++) {
        for (int b = 0; b < BANDS; b++) {
            double xx = 0, yy = 0;
            for (int j = 0; j < SEGMENT; j++) {
                xs[j] = X[static_cast<size_t>(m - SEGMENT + j)][static_cast<size_t>(b)];
                ys[j] = Y[static_cast<size_t>(m - SEGMENT + j)][static_cast<size_t>(b)];
                xx += xs[j] * xs[j];
                yy += ys[j] * ys[j];
            }
            // Gives the processed segment the clean one's energy, so a plain change of level does
            // not alter the score. A silent processed band gets 0 instead of a division by zero.
            double alpha = yy > 0 ? std::sqrt(xx / yy) : 0.0;
            double mx = 0, my = 0;
            for (int j = 0; j < SEGMENT; j++) {
                ys[j] = std::min(alpha * ys[j], limit * xs[j]);
                mx += xs[j];
                my += ys[j];
            }
            mx /= SEGMENT;
            my /= SEGMENT;
            double sxy = 0, sxx = 0, syy = 0;
            for (int j = 0; j < SEGMENT; j++) {
                sxy += (xs[j] - mx) * (ys[j] - my);
                sxx += (xs[j] - mx) * (xs[j] - mx);
                syy += (ys[j] - my) * (ys[j] - my);
            }
            double d = std::sqrt(sxx * syy);
            // A flat envelope has no correlation; it adds 0 but still counts in the average.
            total += d > 0 ? sxy / d : 0.0;
            count++;
        }
    }
    return count ? total / count : 0.0;
}
