// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/closed_loop.h"

#include <algorithm>
#include <cmath>

#include "fft/fft.h"
#include "encoder/lpc_math.h"
#include "synth/coefficient_tables.h"

namespace {

constexpr int BLOCK = FRAME_SAMPLES;
constexpr int BINS = ClosedLoop::BINS;
constexpr double FLOOR = 1e-8;    // -80 dB of full scale: below it all sounds alike
constexpr double MAX_DIFF = 40;   // dB: one bin far off counts no more than this
// A bin counts by the input's level there: 10^(dB below the block's peak / 80), at least
// 0.1, so that the formant peaks, which the ear follows, weigh more than the valleys
// between them (measured: STOI 0.782 -> 0.788 over uniform weights, LSD 5.98 -> 6.03 dB).
constexpr double PEAK_WEIGHT_DB = 80;
constexpr double LEAST_WEIGHT = 0.1;
// Intelligibility follows the envelopes of the one-third-octave bands over a few hundred
// milliseconds, which a block-by-block spectral fit does not see: the error also counts,
// per band, 1 - the correlation between the band amplitudes of the sound and of the input
// over the last ENVELOPE_BLOCKS blocks up to f + 1 (the mean over the bands, times
// ENVELOPE_WEIGHT, twice that for an unvoiced frame). Each variance counts STEADY^2 times
// the squared mean more, so that a steady vowel (an envelope flat but for a ripple) is not
// pulled after its ripple. The window is about as long as the 384 ms over which the
// intelligibility measure correlates band envelopes. Measured over the benchmark's set:
// STOI 0.788 -> 0.814 (14 blocks), spectral distance 6.03 -> 6.82 dB; the figures move by
// +-0.005 with any small change of weight or window, more weight costs spectral distance
// for no more STOI.
constexpr int BANDS = ClosedLoop::BANDS;
constexpr int NFFT = 512;
constexpr int ENVELOPE_BLOCKS = ClosedLoop::WINDOW;  // 375 ms
constexpr double ENVELOPE_WEIGHT = 180;
constexpr double UNVOICED_ENVELOPE_WEIGHT = 360;
constexpr double STEADY = 0.05;
// On the player the envelope term counts twice as much: its 8-bit output at full scale and
// its lack of interpolation make the block-by-block fit a poorer guide to intelligibility
// there (measured over the benchmark's synthetic set: STOI 0.770 -> 0.779). On the chip,
// whose voiced filter is fitted against its chirp, the block-by-block fit is a good guide
// and the term counts half: on human readings and commands (pocketsphinx-testdata) STOI
// 0.817 -> 0.833 (held-out recordings 0.842 -> 0.852), tms5200 0.812 -> 0.827, with the
// repeat tolerance of encoder/refine_frames.cpp that keeps the bytes; the synthetic set
// on the chip 0.837 -> 0.830. On the player a half costs 0.02 STOI.
double envelope_factor(EncoderTarget target) {
    switch (target) {
        case EncoderTarget::brantholm: return 1.0;
        case EncoderTarget::chip: return 0.5;
        case EncoderTarget::talkie: return 2.0;
    }
    return 1.0;
}

struct Tables {
    double cos_[BINS][LPC_ORDER + 1], sin_[BINS][LPC_ORDER + 1];
    float window[BLOCK];
    float hann[BLOCK];
    int edges[BANDS + 1];  // FFT bins: band b is edges[b]..edges[b + 1] - 1
    Tables() {
        for (int b = 0; b < BINS; b++)
            for (int j = 0; j <= LPC_ORDER; j++) {
                double w = M_PI * (b + 0.5) / BINS;
                cos_[b][j] = std::cos(w * j);
                sin_[b][j] = std::sin(w * j);
            }
        std::vector<float> w = hamming_window(BLOCK);
        for (int i = 0; i < BLOCK; i++) window[i] = w[static_cast<size_t>(i)];
        for (int i = 0; i < BLOCK; i++) hann[i] = static_cast<float>(0.5 - 0.5 * std::cos(2.0 * M_PI * (i + 0.5) / BLOCK));
        // Centres 150 Hz * 2^(b/3); edges at the geometric means of neighbouring centres.
        for (int b = 0; b <= BANDS; b++) {
            double edge = 150.0 * std::pow(2.0, (2.0 * b - 1.0) / 6.0);
            edges[b] = std::min(NFFT / 2 + 1, static_cast<int>(std::lround(edge * NFFT / 8000.0)));
        }
    }
};

const Tables& tables() {
    static const Tables t;
    return t;
}

bool speaking(const LpcFrame& f) { return f.energy >= 1 && f.energy <= 14; }

// Amplitudes of the one-third-octave bands of a Hann-windowed block.
void band_amplitudes(const float* x, double* amplitude) {
    const Tables& t = tables();
    double w[BLOCK], power[NFFT / 2 + 1];
    for (int i = 0; i < BLOCK; i++) w[i] = x[i] * t.hann[i];
    power_spectrum(w, BLOCK, NFFT, power);
    for (int b = 0; b < BANDS; b++) {
        double sum = 0;
        for (int k = t.edges[b]; k < t.edges[b + 1]; k++) sum += power[k];
        amplitude[b] = std::sqrt(sum / BLOCK);
    }
}

}  // namespace

ClosedLoop::ClosedLoop(const std::vector<float>& samples, WorkerPool* pool, double scale)
    : pool_(pool), samples_(&samples), scale_(scale), input_(RING), heard_(RING) {
    static_assert(RING >= ENVELOPE_BLOCKS + 2, "the ring holds the envelope window and the next block");
    blocks_ = static_cast<int>((samples.size() + BLOCK - 1) / BLOCK) + 1;
    prepare(0);
    prepare(1);
}

void ClosedLoop::make_input(int b, InputBlock& into) const {
    const std::vector<float>& samples = *samples_;
    float block[BLOCK];
    for (int i = 0; i < BLOCK; i++) {
        size_t at = static_cast<size_t>(b) * BLOCK + static_cast<size_t>(i);
        block[i] = at < samples.size() ? static_cast<float>(samples[at] * scale_) : 0.0f;
    }
    into.block = b;
    envelope(block, into.db);
    double top = *std::max_element(into.db, into.db + BINS);
    for (int i = 0; i < BINS; i++) into.weight[i] = std::max(LEAST_WEIGHT, std::pow(10.0, (into.db[i] - top) / PEAK_WEIGHT_DB));
    band_amplitudes(block, into.bands);
}

void ClosedLoop::prepare(int b) {
    if (b < 0 || b >= blocks_) return;
    InputBlock& slot = input_[static_cast<size_t>(b % RING)];
    if (slot.block != b) make_input(b, slot);
}

const ClosedLoop::InputBlock& ClosedLoop::input(int b, InputBlock& spare) const {
    const InputBlock& slot = input_[static_cast<size_t>(b % RING)];
    if (slot.block == b) return slot;
    make_input(b, spare);
    return spare;
}

void ClosedLoop::commit(int block, const float* heard) {
    if (block < 0 || block >= blocks()) return;
    HeardBlock& slot = heard_[static_cast<size_t>(block % RING)];
    slot.block = block;
    band_amplitudes(heard, slot.bands);
    prepare(block + 1);
    prepare(block + 2);
}

void ClosedLoop::envelope(const float* x, double* db) const {
    const Tables& t = tables();
    float w[BLOCK];
    for (int i = 0; i < BLOCK; i++) w[i] = x[i] * t.window[i];
    double r[LPC_ORDER + 1], a[LPC_ORDER + 1], k[LPC_ORDER + 1];
    autocorrelate(w, BLOCK, LPC_ORDER, r);
    r[0] *= 1.0001;
    double gain = levinson(r, LPC_ORDER, a, k) / BLOCK;
    for (int b = 0; b < BINS; b++) {
        double re = 1, im = 0;
        for (int j = 1; j <= LPC_ORDER; j++) {
            re -= a[j] * t.cos_[b][j];
            im += a[j] * t.sin_[b][j];
        }
        db[b] = 10.0 * std::log10(gain / std::max(re * re + im * im, 1e-30) + FLOOR);
    }
}

double ClosedLoop::block_distance(const float* heard, int block) const {
    if (block >= blocks()) return 0.0;
    double db[BINS];
    envelope(heard, db);
    InputBlock spare;
    const InputBlock& in = input(block, spare);
    double sum = 0, weights = 0;
    for (int b = 0; b < BINS; b++) {
        double d = std::min(std::fabs(db[b] - in.db[b]), MAX_DIFF);
        sum += in.weight[b] * d * d;
        weights += in.weight[b];
    }
    return std::sqrt(sum / weights);
}

namespace {

// Mean over the bands of 1 - the correlation between the input's band amplitudes `in` and
// the sound's `got` over `count` blocks, each variance raised by STEADY^2 times the squared
// mean (0..2).
double band_mismatch(const double (*in)[BANDS], const double (*got)[BANDS], int count) {
    double sum = 0;
    for (int b = 0; b < BANDS; b++) {
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (int j = 0; j < count; j++) {
            double x = in[j][b];
            double y = got[j][b];
            sx += x;
            sy += y;
            sxx += x * x;
            syy += y * y;
            sxy += x * y;
        }
        double vx = sxx - sx * sx / count, vy = syy - sy * sy / count, cxy = sxy - sx * sy / count;
        vx += STEADY * STEADY * sx * sx / count;
        vy += STEADY * STEADY * sy * sy / count;
        double d = std::sqrt(std::max(vx, 0.0) * std::max(vy, 0.0));
        sum += 1.0 - (d > 1e-30 ? cxy / d : 0.0);
    }
    return sum / BANDS;
}

}  // namespace

double ClosedLoop::envelope_mismatch(const float* heard, const float* heard_next, int f) const {
    if (f >= blocks()) return 0.0;
    const int last = heard_next != nullptr && f + 1 < blocks() ? f + 1 : f;
    const int first = std::max(0, f - ENVELOPE_BLOCKS + 2);
    // The window's input and sound band amplitudes, gathered once for all the bands.
    double in[ENVELOPE_BLOCKS][BANDS], got[ENVELOPE_BLOCKS][BANDS];
    for (int j = first; j <= last; j++) {
        InputBlock spare;
        std::copy_n(input(j, spare).bands, BANDS, in[j - first]);
        if (j < f) {
            const HeardBlock& h = heard_[static_cast<size_t>(j % RING)];
            for (int b = 0; b < BANDS; b++) got[j - first][b] = h.block == j ? h.bands[b] : 0.0;
        }
    }
    band_amplitudes(heard, got[f - first]);
    if (last > f) band_amplitudes(heard_next, got[last - first]);
    return band_mismatch(in, got, last - first + 1);
}

void ClosedLoop::PathBands::push(const double* block) {
    if (count == WINDOW - 1) {
        std::copy(&bands[1][0], &bands[0][0] + (WINDOW - 1) * BANDS, &bands[0][0]);
        count--;
    }
    std::copy_n(block, BANDS, bands[count++]);
}

double ClosedLoop::path_error(const float* heard, int f, int pitch, EncoderTarget target, const PathBands& path,
                              double* bands) const {
    band_amplitudes(heard, bands);
    if (f >= blocks()) return 0.0;
    const int first = std::max(0, f - path.count);
    double in[ENVELOPE_BLOCKS][BANDS], got[ENVELOPE_BLOCKS][BANDS];
    for (int j = first; j <= f; j++) {
        InputBlock spare;
        std::copy_n(input(j, spare).bands, BANDS, in[j - first]);
        std::copy_n(j < f ? path.bands[path.count - (f - j)] : bands, BANDS, got[j - first]);
    }
    const double weight = envelope_factor(target);
    return block_distance(heard, f) +
           weight * (pitch == 0 ? UNVOICED_ENVELOPE_WEIGHT : ENVELOPE_WEIGHT) * band_mismatch(in, got, f - first + 1);
}

double ClosedLoop::error(const TargetVoice& before, const LpcFrame& frame, const LpcFrame* next, int f) const {
    return error(before, frame, next, f, true);
}

double ClosedLoop::spectral_error(const TargetVoice& before, const LpcFrame& frame, const LpcFrame* next,
                                  int f) const {
    return error(before, frame, next, f, false);
}

double ClosedLoop::error(const TargetVoice& before, const LpcFrame& frame, const LpcFrame* next, int f,
                         bool envelopes) const {
    TargetVoice s = before;
    float heard[BLOCK], heard_next[BLOCK];
    target_frame(s, frame, heard, nullptr);
    double e = block_distance(heard, f);
    if (next != nullptr) {
        target_frame(s, *next, heard_next, nullptr);
        e += block_distance(heard_next, f + 1);
    }
    if (!envelopes) return e;
    const double weight = envelope_factor(before.target);
    return e + weight * (frame.pitch == 0 ? UNVOICED_ENVELOPE_WEIGHT : ENVELOPE_WEIGHT) *
                   envelope_mismatch(heard, next != nullptr ? heard_next : nullptr, f);
}

std::vector<double> ClosedLoop::errors(const TargetVoice& before, const std::vector<LpcFrame>& candidates,
                                       const LpcFrame* next, int f) const {
    std::vector<double> e(candidates.size());
    auto one = [&](int i) { e[static_cast<size_t>(i)] = error(before, candidates[static_cast<size_t>(i)], next, f); };
    if (pool_ != nullptr)
        pool_->run(static_cast<int>(candidates.size()), one);
    else
        for (int i = 0; i < static_cast<int>(candidates.size()); i++) one(i);
    return e;
}

namespace {

// Entries that make the target unstable are taken only when clearly better: their error
// counts this much more.
constexpr double RISKY_PENALTY = 1.05;

}  // namespace

LpcFrame ClosedLoop::refine(const TargetVoice& before, const LpcFrame& start, const LpcFrame* next, int f,
                            const FrameAnalysis& analysis, const int* effect_k) const {
    if (!speaking(start)) return start;
    // Candidates judged at once: as many as there are threads, so that one thread judges
    // no candidate the one-at-a-time search would not.
    const int width = pool_ != nullptr ? pool_->threads() : 1;
    const EncoderTarget target = before.target;
    auto penalty = [target](const LpcFrame& fr) {
        return fr.repeat == 0 && target_risky_k(target, 1, fr.k[1]) ? RISKY_PENALTY : 1.0;
    };
    LpcFrame best = start;
    if (start.repeat == 1) {
        best.repeat = 0;
        for (int i = 1; i <= 10; i++) best.k[i] = effect_k[i];
    }
    std::vector<double> first = errors(before, {start, best}, next, f);
    const double start_error = first[0] * penalty(start);
    double best_error = first[1] * penalty(best);
    auto last_k = [](const LpcFrame& fr) { return fr.pitch != 0 ? 10 : 4; };

    // Voicing, where the decision was close, by the spectral fit alone: a pulse train
    // makes steadier band envelopes than noise does, and the envelope term would voice a
    // hiss for that.
    if (analysis.voicing_close && analysis.pitch_free) {
        LpcFrame alt = best;
        if (alt.pitch != 0) {
            alt.pitch = 0;
        } else if (analysis.pitch > 0) {
            alt.pitch = analysis.pitch;
            for (int i = 5; i <= 10; i++) alt.k[i] = analysis.k[i];
        }
        if (alt.pitch != best.pitch && spectral_error(before, alt, next, f) < spectral_error(before, best, next, f)) {
            best = alt;
            best_error = error(before, best, next, f) * penalty(best);
        }
    }
    // Energy: up while it helps, else down while it helps. Only the energy changes, so
    // each value's error is judged once, `width` values ahead at a time.
    {
        double by_energy[15];
        bool known[15] = {};
        const LpcFrame base = best;
        auto error_at = [&](int value, int dir) {
            if (!known[value]) {
                std::vector<LpcFrame> steps;
                for (int v = value; v >= 1 && v <= 14 && std::abs(v - value) < width; v += dir) {
                    if (known[v]) break;
                    LpcFrame alt = base;
                    alt.energy = v;
                    steps.push_back(alt);
                }
                std::vector<double> e = errors(before, steps, next, f);
                for (size_t i = 0; i < steps.size(); i++) {
                    by_energy[steps[i].energy] = e[i] * penalty(steps[i]);
                    known[steps[i].energy] = true;
                }
            }
            return by_energy[value];
        };
        for (int dir : {1, -1}) {
            bool moved = false;
            for (;;) {
                const int value = best.energy + dir;
                if (value < 1 || value > 14) break;
                const double e = error_at(value, dir);
                if (!(e < best_error - 1e-9)) break;
                best.energy = value;
                best_error = e;
                moved = true;
            }
            if (moved) break;
        }
    }
    // Each coefficient a step either way, in order: +1, and -1 when +1 does not help. The
    // next `width` moves are judged at once from the frame as it stands; after one is
    // taken, those after it are judged again from the new frame.
    struct Move {
        int i, dir;
    };
    std::vector<Move> moves;
    for (int i = 1; i <= last_k(best); i++)
        for (int dir : {1, -1})
            if (best.k[i] + dir >= 0 && best.k[i] + dir <= K_MAX[i]) moves.push_back({i, dir});
    size_t at = 0;
    while (at < moves.size()) {
        std::vector<LpcFrame> alts;
        const size_t end = std::min(moves.size(), at + static_cast<size_t>(width));
        for (size_t m = at; m < end; m++) {
            LpcFrame alt = best;
            alt.k[moves[m].i] += moves[m].dir;
            alts.push_back(alt);
        }
        std::vector<double> e = errors(before, alts, next, f);
        size_t taken = moves.size();
        for (size_t m = at; m < end; m++) {
            double em = e[m - at] * penalty(alts[m - at]);
            if (em < best_error - 1e-9) {
                best = alts[m - at];
                best_error = em;
                taken = m;
                break;
            }
        }
        if (taken == moves.size()) {
            at = end;
            continue;
        }
        // A +1 taken skips its coefficient's -1.
        at = taken + 1;
        if (moves[taken].dir == 1 && at < moves.size() && moves[at].i == moves[taken].i) at++;
    }
    if (best_error > start_error) return start;
    return best;
}

