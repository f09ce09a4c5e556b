#include "encoder/closed_loop.h"

#include <algorithm>
#include <cmath>

#include "fft/fft.h"
#include "encoder/lpc_math.h"
#include "synth/coefficient_tables.h"

namespace {

constexpr int BLOCK = FRAME_SAMPLES;
constexpr int BINS = 32;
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
constexpr int BANDS = 15;
constexpr int NFFT = 512;
constexpr int ENVELOPE_BLOCKS = 15;  // 375 ms
constexpr double ENVELOPE_WEIGHT = 180;
constexpr double UNVOICED_ENVELOPE_WEIGHT = 360;
constexpr double STEADY = 0.05;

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

// Heard as playback at its default volume (2) makes it: 8-bit samples of u0 / 1024,
// truncated toward zero, so that a quiet frame may make no sound at all.
void as_heard(const float* synthesized, float* heard) {
    for (int i = 0; i < BLOCK; i++)
        heard[i] = std::trunc(synthesized[i] * (CLIP_LEVEL / 1024.0f)) * (1024.0f / CLIP_LEVEL);
}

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

ClosedLoop::ClosedLoop(const std::vector<float>& samples) {
    const int n = static_cast<int>((samples.size() + BLOCK - 1) / BLOCK) + 1;
    input_db_.assign(static_cast<size_t>(n), std::vector<double>(BINS));
    float block[BLOCK];
    for (int b = 0; b < n; b++) {
        for (int i = 0; i < BLOCK; i++) {
            size_t at = static_cast<size_t>(b) * BLOCK + static_cast<size_t>(i);
            block[i] = at < samples.size() ? samples[at] : 0.0f;
        }
        const std::vector<double>& db = input_db_[static_cast<size_t>(b)];
        envelope(block, input_db_[static_cast<size_t>(b)].data());
        double top = *std::max_element(db.begin(), db.end());
        std::vector<double> w(BINS);
        for (int i = 0; i < BINS; i++)
            w[static_cast<size_t>(i)] =
                std::max(LEAST_WEIGHT, std::pow(10.0, (db[static_cast<size_t>(i)] - top) / PEAK_WEIGHT_DB));
        weight_.push_back(std::move(w));
        std::vector<double> bands(BANDS);
        band_amplitudes(block, bands.data());
        input_bands_.push_back(std::move(bands));
    }
    heard_bands_.assign(static_cast<size_t>(n), std::vector<double>(BANDS, 0.0));
}

void ClosedLoop::commit(int block, const float* synthesized) {
    if (block < 0 || block >= blocks()) return;
    float heard[BLOCK];
    as_heard(synthesized, heard);
    band_amplitudes(heard, heard_bands_[static_cast<size_t>(block)].data());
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
    const std::vector<double>& want = input_db_[static_cast<size_t>(block)];
    const std::vector<double>& weight = weight_[static_cast<size_t>(block)];
    double sum = 0, weights = 0;
    for (int b = 0; b < BINS; b++) {
        double d = std::min(std::fabs(db[b] - want[static_cast<size_t>(b)]), MAX_DIFF);
        sum += weight[static_cast<size_t>(b)] * d * d;
        weights += weight[static_cast<size_t>(b)];
    }
    return std::sqrt(sum / weights);
}

double ClosedLoop::envelope_mismatch(const float* heard, const float* heard_next, int f) const {
    if (f >= blocks()) return 0.0;
    double got[2][BANDS];
    band_amplitudes(heard, got[0]);
    const int last = heard_next != nullptr && f + 1 < blocks() ? f + 1 : f;
    if (last > f) band_amplitudes(heard_next, got[1]);
    const int first = std::max(0, f - ENVELOPE_BLOCKS + 2);
    const double count = last - first + 1;
    double sum = 0;
    for (int b = 0; b < BANDS; b++) {
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        for (int j = first; j <= last; j++) {
            double x = input_bands_[static_cast<size_t>(j)][static_cast<size_t>(b)];
            double y = j < f ? heard_bands_[static_cast<size_t>(j)][static_cast<size_t>(b)] : got[j - f][b];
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

double ClosedLoop::error(const SynthVoice& before, const LpcFrame& frame, const LpcFrame* next, int f) const {
    return error(before, frame, next, f, true);
}

double ClosedLoop::spectral_error(const SynthVoice& before, const LpcFrame& frame, const LpcFrame* next,
                                  int f) const {
    return error(before, frame, next, f, false);
}

double ClosedLoop::error(const SynthVoice& before, const LpcFrame& frame, const LpcFrame* next, int f,
                         bool envelopes) const {
    SynthVoice s = before;
    float out[BLOCK], heard[BLOCK], heard_next[BLOCK];
    s.set_targets(frame);
    s.frame(out);
    as_heard(out, heard);
    double e = block_distance(heard, f);
    if (next != nullptr) {
        s.set_targets(*next);
        s.frame(out);
        as_heard(out, heard_next);
        e += block_distance(heard_next, f + 1);
    }
    if (!envelopes) return e;
    return e + (frame.pitch == 0 ? UNVOICED_ENVELOPE_WEIGHT : ENVELOPE_WEIGHT) *
                   envelope_mismatch(heard, next != nullptr ? heard_next : nullptr, f);
}

LpcFrame ClosedLoop::refine(const SynthVoice& before, const LpcFrame& start, const LpcFrame* next, int f,
                            const FrameAnalysis& analysis, const int* effect_k) const {
    if (!speaking(start)) return start;
    const double start_error = error(before, start, next, f);
    LpcFrame best = start;
    if (start.repeat == 1) {
        best.repeat = 0;
        for (int i = 1; i <= 10; i++) best.k[i] = effect_k[i];
    }
    double best_error = error(before, best, next, f);
    auto consider = [&](const LpcFrame& candidate) {
        double e = error(before, candidate, next, f);
        if (e < best_error - 1e-9) {
            best = candidate;
            best_error = e;
            return true;
        }
        return false;
    };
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
            best_error = error(before, best, next, f);
        }
    }
    // Energy: up while it helps, else down while it helps.
    for (int dir : {1, -1}) {
        bool moved = false;
        for (;;) {
            LpcFrame alt = best;
            alt.energy += dir;
            if (alt.energy < 1 || alt.energy > 14 || !consider(alt)) break;
            moved = true;
        }
        if (moved) break;
    }
    // Each coefficient a step either way.
    for (int i = 1; i <= last_k(best); i++) {
        for (int dir : {1, -1}) {
            LpcFrame alt = best;
            alt.k[i] += dir;
            if (alt.k[i] >= 0 && alt.k[i] <= K_MAX[i] && consider(alt)) break;
        }
    }
    if (best_error > start_error) return start;
    return best;
}

void refine_closed_loop(std::vector<LpcFrame>& frames, const std::vector<float>& samples,
                        const std::vector<FrameAnalysis>& analysis, bool allow_repeat, ChipId chip,
                        const std::function<void(double)>& progress) {
    ClosedLoop loop(samples);
    SynthVoice state = encoder_voice(chip);
    int effect_k[11] = {};
    bool effect_voiced = false, have_effect = false;
    float out[BLOCK];
    const int n = static_cast<int>(frames.size());
    for (int f = 0; f < n; f++) {
        if (progress && f % 64 == 0) progress(static_cast<double>(f) / n);
        LpcFrame& fr = frames[static_cast<size_t>(f)];
        const LpcFrame* next = f + 1 < n ? &frames[static_cast<size_t>(f + 1)] : nullptr;
        if (speaking(fr)) {
            LpcFrame start = fr;
            if (start.repeat == 1 && !have_effect) start.repeat = 0;
            LpcFrame best = loop.refine(state, start, next, f, analysis[static_cast<size_t>(f)], effect_k);
            // A repeat costs 39 fewer bits for a voiced frame: kept when it sounds no worse.
            if (allow_repeat && best.repeat == 0 && have_effect && effect_voiced == (best.pitch != 0)) {
                LpcFrame rep = best;
                rep.repeat = 1;
                for (int i = 1; i <= 10; i++) rep.k[i] = 0;
                double e_best = loop.error(state, best, next, f);
                double e_rep = loop.error(state, rep, next, f);
                bool same = true;
                for (int i = 1; i <= (best.pitch != 0 ? 10 : 4); i++) same = same && best.k[i] == effect_k[i];
                if (same || e_rep <= e_best * 1.02) best = rep;
            }
            // No sample may reach the clip limit: the energy comes down until none does, in
            // this frame's block and in the next, which starts from this frame's targets (with
            // the next frame no louder than this one, so that only this frame is to blame; a
            // silence or stop frame after it holds its targets through the whole block).
            const LpcFrame stop{STOP_ENERGY, 1, 0, {}};
            for (;;) {
                SynthVoice s = state;
                s.set_targets(best);
                bool clipped = (s.frame(out) > 0);
                LpcFrame after = next != nullptr ? *next : stop;
                if (speaking(after)) after.energy = std::min(after.energy, best.energy);
                s.set_targets(after);
                clipped = (s.frame(out) > 0) || clipped;
                if (!clipped || best.energy <= 1) break;
                best.energy--;
            }
            fr = best;
        }
        if (!speaking(fr)) {
            have_effect = false;
        } else if (fr.repeat == 0) {
            for (int i = 1; i <= 10; i++) effect_k[i] = fr.k[i];
            effect_voiced = fr.pitch != 0;
            have_effect = true;
        }
        state.set_targets(fr);
        state.frame(out);
        loop.commit(f, out);
    }
}

SynthVoice encoder_voice(ChipId chip) {
    SynthVoice voice(chip);
    voice.noise = VoiceNoise::congruential(0x5220);
    return voice;
}

bool frames_clip(const std::vector<LpcFrame>& frames, ChipId chip) {
    SynthVoice state = encoder_voice(chip);
    float out[BLOCK];
    bool clipped = false;
    for (const LpcFrame& fr : frames) {
        state.set_targets(fr);
        clipped = (state.frame(out) > 0) || clipped;
    }
    return clipped;
}
