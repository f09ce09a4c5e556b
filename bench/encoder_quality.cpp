// SPDX-License-Identifier: GPL-3.0-or-later
#include "bench/encoder_quality.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "encoder/lpc_math.h"
#include "fft/fft.h"
#include "encoder/speech_encoder.h"
#include "recording/speech_input.h"
#include "recording/stoi.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"
#include "synth/synth_voice.h"
#include "encoder/closed_loop.h"

namespace fs = std::filesystem;

namespace {

// One test sentence and how it is spoken. load_test_set turns each entry into a file named after
// it and then into samples; the two numbers take 0 to mean that nothing is changed.
struct Recipe {
    const char* name;
    // make_wav compares this with "flite" only, so any other value runs espeak-ng.
    const char* tool;  // "espeak-ng" or "flite"
    const char* voice;
    // The flite command does not use this figure, so a speed set on a flite entry changes nothing.
    int speed;         // espeak-ng words per minute (0: its default)
    double peak_db;    // 0: as made; below 0: scaled to this peak (dBFS)
    const char* text;
};

// The name becomes the file name, so it must be unique: two entries sharing one would share the
// first one's sound. An existing file is kept as it is, so a changed text, voice or speed is heard
// only after the old file is deleted. The text is put between double quotes in a shell command and
// must not hold characters the shell treats specially there.
const Recipe RECIPES[] = {
    {"en_hello", "espeak-ng", "en", 0, 0, "Hello, this is a speech synthesizer test. How are you today?"},
    {"en_fox", "espeak-ng", "en", 0, 0, "The quick brown fox jumps over the lazy dog."},
    {"en-us_cartridge", "espeak-ng", "en-us", 0, 0, "Please insert a cartridge and press any key to continue."},
    {"fr_bonjour", "espeak-ng", "fr", 0, 0, "Bonjour, je suis une puce de synthèse vocale."},
    {"fr_attention", "espeak-ng", "fr", 0, 0, "Attention, la batterie est presque vide."},
    {"en-us+f3_slow", "espeak-ng", "en-us+f3", 120, 0, "Seven silver ships sailed slowly home."},
    {"en+m3_fast", "espeak-ng", "en+m3", 260, 0, "Warning: the shields are down, return to base at once."},
    {"de_zahlen", "espeak-ng", "de", 0, 0, "Guten Morgen, die Zahlen sind eins, zwei, drei und vier."},
    {"en+whisper", "espeak-ng", "en+whisper", 0, 0, "Can you keep a secret? The treasure is under the old oak tree."},
    {"en_quiet", "espeak-ng", "en", 150, -12, "This recording is quiet: its loudest sample is twelve decibels down."},
    {"flite_kal", "flite", "kal", 0, 0, "The rain in Spain stays mainly in the plain."},
    {"flite_slt", "flite", "slt", 0, 0, "She sells sea shells by the sea shore."},
    {"flite_rms", "flite", "rms", 0, 0, "Game over. Insert coin to play again."},
    {"flite_awb", "flite", "awb", 0, 0, "Thank you for choosing our computer speech system."},
};

// Builds one shell command for the recipe's tool and runs it, waiting until it ends. Returns false
// with a message in error when no file came of it; the peak level is not applied here but in
// load_test_set, after reading.
bool make_wav(const Recipe& r, const fs::path& wav, std::string& error) {
    std::string cmd;
    if (std::string(r.tool) == "flite") {
        cmd = "flite -voice " + std::string(r.voice) + " -o '" + wav.string() + "' -t \"" + r.text + "\"";
    } else {
        cmd = "espeak-ng -v " + std::string(r.voice);
        if (r.speed > 0) cmd += " -s " + std::to_string(r.speed);
        cmd += " -w '" + wav.string() + "' \"" + std::string(r.text) + "\"";
    }
    // The tools' own output is discarded so that it does not mix with the benchmark's tables.
    cmd += " >/dev/null 2>&1";
    // Both tests are needed: the shell's status covers a tool that is absent or fails, and the
    // second covers one that reports success without writing the file.
    if (std::system(cmd.c_str()) != 0 || !fs::exists(wav)) {
        error = std::string(r.tool) + " is needed to make the test utterances (apt-get install espeak-ng flite)";
        return false;
    }
    return true;
}

}  // namespace

// All or nothing: the first utterance that cannot be made or read gives an empty set with the
// reason in error, so the means are never taken over part of the set. The order of the result is
// that of RECIPES.
std::vector<TestUtterance> load_test_set(const std::string& folder, std::string& error) {
    std::vector<TestUtterance> out;
    fs::path dir = fs::path(folder) / "utterances";
    fs::create_directories(dir);
    for (const Recipe& r : RECIPES) {
        fs::path wav = dir / (std::string(r.name) + ".wav");
        if (!fs::exists(wav) && !make_wav(r, wav, error)) return {};
        TestUtterance u{r.name, wav.string(), {}};
        if (!read_speech(wav.string(), u.samples, error)) return {};
        // The scaling is done on the samples in memory; the file on disk keeps its original level,
        // and code that reads it again through the wav path gets the louder sound. For -12 dB the
        // target peak is 10^(-0.6), about 0.251, so a recording peaking at 0.5 is multiplied by
        // about 0.502. A silent one has no peak to divide by and keeps a scale of 1.
        if (r.peak_db < 0) {
            float peak = 0;
            for (float s : u.samples) peak = std::max(peak, std::fabs(s));
            float scale = peak > 0 ? static_cast<float>(std::pow(10.0, r.peak_db / 20.0)) / peak : 1.0f;
            for (float& s : u.samples) s *= scale;
        }
        out.push_back(std::move(u));
    }
    return out;
}

namespace {

const char* const HUMAN_FOLDER = "/usr/share/pocketsphinx/test/data";

struct HumanRecording {
    const char* file;  // in HUMAN_FOLDER; .raw: 16-bit little-endian at 16000 samples/s
    const char* name;
    // Only copied into the utterance; load_human_set returns both kinds, and choosing between them
    // is left to its caller.
    bool held_out;
};

const HumanRecording HUMAN[] = {
    {"librivox/sense_and_sensibility_01_austen_64kb-0870.wav", "libri_0870", false},
    {"librivox/sense_and_sensibility_01_austen_64kb-0880.wav", "libri_0880", true},
    {"librivox/sense_and_sensibility_01_austen_64kb-0890.wav", "libri_0890", false},
    {"librivox/sense_and_sensibility_01_austen_64kb-0920.wav", "libri_0920", true},
    {"librivox/sense_and_sensibility_01_austen_64kb-0930.wav", "libri_0930", true},
    {"cards/001.wav", "cards_001", false},
    {"cards/002.wav", "cards_002", true},
    {"cards/003.wav", "cards_003", false},
    {"cards/004.wav", "cards_004", true},
    {"cards/005.wav", "cards_005", true},
    {"goforward.raw", "goforward", false},
    {"numbers.raw", "numbers", false},
    {"something.raw", "something", true},
    {"tidigits/dhd.2934z.raw", "digits_2934z", false},
};

// Reads headerless mono samples. Each pair of bytes is joined low byte first and taken as signed,
// then divided by 32768 to lie in -1 to just under 1: the bytes 00 80 give -32768, hence -1.0. A
// single byte left at the end is dropped.
bool read_raw16k(const std::string& path, std::vector<float>& samples, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = path + ": cannot be opened";
        return false;
    }
    std::vector<float> wide;
    unsigned char two[2];
    while (std::fread(two, 1, 2, f) == 2) wide.push_back(static_cast<int16_t>(two[0] | (two[1] << 8)) / 32768.0f);
    std::fclose(f);
    return speech_from_interleaved(wide, 1, 16000, samples, error);
}

}  // namespace

// An empty result has two meanings. Without the folder it comes back with error untouched, since
// these recordings are optional; with the folder present, one unreadable file empties the set and
// the reader's message is in error.
std::vector<TestUtterance> load_human_set(std::string& error) {
    std::vector<TestUtterance> out;
    if (!fs::is_directory(HUMAN_FOLDER)) return out;
    for (const HumanRecording& h : HUMAN) {
        const std::string path = std::string(HUMAN_FOLDER) + "/" + h.file;
        TestUtterance u{h.name, path, {}, h.held_out};
        // The .raw files have no header to tell their format, so the extension decides which
        // reader is used.
        const bool raw = fs::path(path).extension() == ".raw";
        if (!(raw ? read_raw16k(path, u.samples, error) : read_speech(path, u.samples, error))) return {};
        out.push_back(std::move(u));
    }
    return out;
}

// Makes a whisper of a voice: every 80 samples a 12th-order predictor is fitted to the surrounding
// 240, and white noise of matching strength is run through it in place of the voice's own
// excitation. The output is as long as the input, and the fixed seed makes it the same on every
// run.
std::vector<float> whispered(const std::vector<float>& voice) {
    constexpr int STEP = 80, WINDOW = 240, ORDER = 12;
    constexpr double BANDWIDTH = 0.94;
    std::vector<float> window = hamming_window(WINDOW), block(WINDOW), out(voice.size());
    double history[ORDER + 1] = {};
    uint32_t seed = 12345;
    for (size_t at = 0; at < voice.size(); at += STEP) {
        for (int i = 0; i < WINDOW; i++) {
            // Centres the window on the 80 samples being made: at 800 it covers 720 to 959 for
            // output 800 to 879. Positions before the start or past the end of the voice count as
            // zero.
            long j = static_cast<long>(at) + STEP / 2 - WINDOW / 2 + i;
            block[static_cast<size_t>(i)] =
                j >= 0 && j < static_cast<long>(voice.size()) ? voice[static_cast<size_t>(j)] * window[static_cast<size_t>(i)] : 0.0f;
        }
        double r[ORDER + 1], a[ORDER + 1], k[ORDER + 1];
        autocorrelate(block.data(), WINDOW, ORDER, r);
        // Lifts the zero-lag term a little, as if faint noise were added. The tiny constant keeps
        // it above zero for a silent block, where levinson would otherwise have a zero energy to
        // divide by.
        r[0] = r[0] * 1.0001 + 1e-12;
        const double residual = levinson(r, ORDER, a, k);
        // Resonances widened by about 160 Hz: the fit of a high voice takes its first
        // harmonic for a resonance, which a whisper does not have.
        for (int j = 1; j <= ORDER; j++) a[j] *= std::pow(BANDWIDTH, j);
        // Window energy 0.4 of the block's: the residual's RMS per sample.
        const double gain = std::sqrt(std::max(residual, 0.0) / (0.4 * WINDOW));
        // The filter's history is carried from one step to the next, so the sound runs on without
        // a break when the coefficients change. The last step may be shorter than 80 samples.
        for (size_t n = at; n < std::min(voice.size(), at + STEP); n++) {
            // A linear congruential generator that relies on unsigned 32-bit wraparound. Its upper
            // 24 bits are used, as the low bits of such a generator repeat quickly.
            seed = seed * 1664525u + 1013904223u;
            // Uniform noise from -1 to 1 has a variance of 1/3, so the factor sqrt(3) brings its
            // RMS to 1 and gain alone sets the level.
            double y = ((seed >> 8) / 16777216.0 * 2 - 1) * std::sqrt(3.0) * gain;
            for (int j = 1; j <= ORDER; j++) y += a[j] * history[j];
            // Shifts from the oldest end so that no value is overwritten before it is moved;
            // history[1] is the latest output and index 0 is unused. The filter keeps the
            // unclamped value, and only the stored sample is limited.
            for (int j = ORDER; j > 1; j--) history[j] = history[j - 1];
            history[1] = y;
            out[n] = static_cast<float>(std::clamp(y, -1.0, 1.0));
        }
    }
    return out;
}

namespace {

// RMS difference in dB between the spectral envelopes of two blocks; envelopes 3 dB apart in every
// bin give 3. Both pointers must have 200 samples behind them, which measure_heard checks before
// calling.
double block_distance(const float* a, const float* b) {
    constexpr int BINS = 129;
    double ea[BINS], eb[BINS];
    block_envelope_db(a, 200, BINS, ea);
    block_envelope_db(b, 200, BINS, eb);
    double sum = 0;
    for (int i = 0; i < BINS; i++) sum += (ea[i] - eb[i]) * (ea[i] - eb[i]);
    return std::sqrt(sum / BINS);
}

// Amplitude envelope: the RMS over 64 samples around each sample.
std::vector<double> envelope(const std::vector<float>& x) {
    std::vector<double> out(x.size());
    double sum = 0;
    const size_t half = 32;
    // A running sum of squares, so the cost does not grow with the window. The result lags the
    // newest sample by 32: out[100] is written at i = 132, when the sum holds samples 69 to 132.
    // The loop runs 32 steps past the end to fill the last outputs.
    for (size_t i = 0; i < x.size() + half; i++) {
        if (i < x.size()) sum += double(x[i]) * x[i];
        if (i >= 2 * half && i - 2 * half < x.size()) sum -= double(x[i - 2 * half]) * x[i - 2 * half];
        // Adding and subtracting can leave a tiny negative sum after loud sound, and its square
        // root would be NaN. The divisor stays 64 at the ends too, so the envelope falls off
        // there.
        if (i >= half) out[i - half] = std::sqrt(std::max(sum, 0.0) / (2 * half));
    }
    return out;
}

// The lag (samples, |lag| <= 480) at which `heard` shifted back best matches `input`: the
// best correlation of their amplitude envelopes (a vocoder keeps the envelope, not the
// waveform's phase).
int best_lag(const std::vector<float>& input, const std::vector<float>& heard) {
    const long limit = 480;
    std::vector<double> a = envelope(input), b = envelope(heard);
    int best = 0;
    double best_r = -1e300;
    const long na = static_cast<long>(a.size()), nb = static_cast<long>(b.size());
    for (long lag = -limit; lag <= limit; lag++) {
        double xy = 0, xx = 0, yy = 0;
        // Starts where i + lag is not negative: at lag -480 the first pair is a[480] with b[0].
        for (long i = std::max(0L, -lag); i < na && i + lag < nb; i++) {
            double x = a[static_cast<size_t>(i)], y = b[static_cast<size_t>(i + lag)];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        // Divided by the energies of the overlapping part alone, so lags with a shorter overlap
        // compare fairly with the others. A silent overlap scores 0.
        double r = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
        if (r > best_r) {
            best_r = r;
            best = static_cast<int>(lag);
        }
    }
    return best;
}

}  // namespace

namespace {

// `heard` (on the input's scale) aligned to the input and measured against it.
std::vector<float> shifted(const std::vector<float>& input, const std::vector<float>& heard, int lag) {
    std::vector<float> aligned(input.size(), 0.0f);
    for (size_t i = 0; i < aligned.size(); i++) {
        // A positive lag means that heard comes late: with lag 3, aligned[0] is heard[3]; with lag
        // -3 the first three samples stay zero and aligned[3] is heard[0]. The result has the
        // input's length, so both can be indexed alike.
        long at = static_cast<long>(i) + lag;
        if (at >= 0 && at < static_cast<long>(heard.size())) aligned[i] = heard[static_cast<size_t>(at)];
    }
    return aligned;
}

// The lag (|lag| <= 400) at which `heard` shifted back scores best on STOI: every 25
// samples, then every 5 around the best. The hardware models' sound carries a hum where
// their integer lattice rings on in silence, which misleads the envelope correlation.
int best_stoi_lag(const std::vector<float>& input, const std::vector<float>& heard) {
    int best = 0;
    double best_s = -1;
    auto at = [&](int lag) {
        double s = stoi(input, shifted(input, heard, lag), SPEECH_RATE);
        if (s > best_s) {
            best_s = s;
            best = lag;
        }
    };
    for (int lag = -400; lag <= 400; lag += 25) at(lag);
    const int coarse = best;
    // The two passes take 33 and 9 STOI computations, against 161 for every fifth lag of the
    // range. The centre is held in coarse because best changes while this loop runs.
    for (int lag = coarse - 20; lag <= coarse + 20; lag += 5) at(lag);
    return best;
}

// Log-spectral distance as it is usually defined: per 32 ms frame (256-sample Hann windows
// every 128 samples) the RMS over the FFT bins of 300..3400 Hz of the difference of the
// two power spectra in dB (each floored at -100 dB of full scale), then the mean over the
// frames whose input is within 40 dB of its loudest frame (as the intelligibility measure
// keeps them), on the aligned signals.
double spectral_lsd(const std::vector<float>& input, const std::vector<float>& aligned) {
    constexpr int N = 256, HOP = 128;
    constexpr double FLOOR_POWER = 1e-10;
    // Integer division rounds both down: 9.6 gives bin 9 and 108.8 gives bin 108, so 100 bins of
    // 31.25 Hz are compared.
    const int first_bin = 300 * N / 8000, last_bin = 3400 * N / 8000;
    double hann[N];
    for (int i = 0; i < N; i++) hann[i] = 0.5 - 0.5 * std::cos(2.0 * M_PI * i / N);
    const size_t count = std::min(input.size(), aligned.size());
    std::vector<double> energy;
    // Energies are gathered first because the choice of frames needs the loudest one. Entry j
    // belongs to the frame starting at j * HOP, which the second loop relies on; an incomplete
    // frame at the end is left out.
    for (size_t at = 0; at + N <= count; at += HOP) {
        double e = 0;
        for (int i = 0; i < N; i++) e += double(input[at + i]) * input[at + i] * hann[i] * hann[i];
        energy.push_back(e);
    }
    if (energy.empty()) return 0;
    const double loudest = *std::max_element(energy.begin(), energy.end());
    double sum = 0;
    int frames = 0;
    for (size_t j = 0; j < energy.size(); j++) {
        // 40 dB is a factor of 10^-4 in energy. The comparison is strict, so in a wholly silent
        // input, where both sides are 0, no frame passes and the result is 0.
        if (!(energy[j] > loudest * 1e-4)) continue;
        double a[N], b[N], pa[N / 2 + 1], pb[N / 2 + 1];
        for (int i = 0; i < N; i++) {
            a[i] = input[j * HOP + i] * hann[i];
            b[i] = aligned[j * HOP + i] * hann[i];
        }
        power_spectrum(a, N, N, pa);
        power_spectrum(b, N, N, pb);
        double d2 = 0;
        for (int k = first_bin; k <= last_bin; k++) {
            const double d = 10.0 * std::log10((pa[k] + FLOOR_POWER) / (pb[k] + FLOOR_POWER));
            d2 += d * d;
        }
        sum += std::sqrt(d2 / (last_bin - first_bin + 1));
        frames++;
    }
    return frames ? sum / frames : 0.0;
}

// Aligns heard once and takes every figure from that same alignment. Block f of 200 samples is
// judged by frames[f], so the frames must start at the input's first sample. heard must be on the
// input's scale, since the envelope and spectral distances count a difference in level.
UtteranceQuality measure_heard(const std::vector<float>& input, const std::vector<LpcFrame>& frames,
                               const std::vector<float>& heard, bool by_stoi = false) {
    UtteranceQuality q;
    q.lag = by_stoi ? best_stoi_lag(input, heard) : best_lag(input, heard);
    std::vector<float> aligned = shifted(input, heard, q.lag);
    // Every block whose input is above -40 dB of full scale counts, whatever the encoder
    // made of it; it is voiced when its frame is voiced.
    double all = 0;
    int blocks = 0;
    for (size_t f = 0; f < frames.size(); f++) {
        size_t at = f * 200;
        // The blocks are read in full from both signals, so a last frame reaching past the input
        // ends the count.
        if (at + 200 > input.size()) break;
        double level = 0;
        for (size_t i = at; i < at + 200; i++) level += double(input[i]) * input[i];
        if (std::sqrt(level / 200) < 0.01) continue;
        double d = block_distance(input.data() + at, aligned.data() + at);
        const LpcFrame& fr = frames[f];
        // A frame with zero energy counts as unvoiced, even where the input is loud enough to be
        // measured.
        if (fr.energy > 0 && fr.pitch != 0) {
            q.voiced_lsd += d;
            q.voiced_blocks++;
        } else {
            q.unvoiced_lsd += d;
            q.unvoiced_blocks++;
        }
        all += d;
        blocks++;
    }
    // Sums become means here; the lower limit of 1 gives 0 when a kind has no blocks.
    q.voiced_lsd /= std::max(q.voiced_blocks, 1);
    q.unvoiced_lsd /= std::max(q.unvoiced_blocks, 1);
    // Weighted by blocks, not the mean of the two figures above: 30 voiced blocks at 4 dB and 10
    // unvoiced at 8 dB give 5 dB, not 6.
    q.lsd = all / std::max(blocks, 1);
    q.stoi = stoi(input, aligned, SPEECH_RATE);
    q.spectral_lsd = spectral_lsd(input, aligned);
    return q;
}

// One render with the unvoiced noise of seed `seed`, measured.
UtteranceQuality measure_render(const std::vector<float>& input, const std::vector<LpcFrame>& frames, unsigned seed) {
    // Playback's samples at volume 2 (model_render's brantholm model gives them) with the noise at `seed`.
    const std::vector<uint8_t> out =
        model_render({PlaybackModel::brantholm, ChipId::tms5220, 2, seed}, chain_buffer.bytes, chain_buffer.chain_length)
            .samples;
    // The synthesizer's u0 is the input times the clip level; at volume 2 a sample is u0 / 1024.
    const double scale = CLIP_LEVEL / 1024.0;
    std::vector<float> heard(out.size());
    // The samples are unsigned bytes with silence at 128; taking that off and dividing by scale
    // puts them back on the input's scale for measure_heard.
    for (size_t i = 0; i < out.size(); i++) heard[i] = static_cast<float>((out[i] - 128) / scale);
    return measure_heard(input, frames, heard);
}

double rms(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x) sum += double(v) * v;
    return x.empty() ? 0.0 : std::sqrt(sum / static_cast<double>(x.size()));
}

}  // namespace

// The frames are first made into a chain in the shared chain_buffer, which measure_render then
// plays, so whatever chain was there is replaced. When they cannot be made into one, the figures
// come back as UtteranceQuality starts them and the message is dropped.
UtteranceQuality measure_utterance(const std::vector<float>& input, const std::vector<LpcFrame>& frames) {
    UtteranceQuality q;
    std::string error;
    if (!frames_to_chain(frames, error, ChipId::tms5220)) return q;
    // Unvoiced frames sound different with every run of the noise: the figures are the
    // mean over three runs (seeded, so that every benchmark run measures the same).
    const int runs = 3;
    for (unsigned seed = 1; seed <= runs; seed++) {
        UtteranceQuality r = measure_render(input, frames, seed);
        q.voiced_lsd += r.voiced_lsd / runs;
        q.unvoiced_lsd += r.unvoiced_lsd / runs;
        q.lsd += r.lsd / runs;
        q.spectral_lsd += r.spectral_lsd / runs;
        q.stoi += r.stoi / runs;
        // The block counts depend on the input and frames only, so they are equal in all three
        // runs and are copied, not averaged. The lag can differ with the noise, and the first
        // run's is kept.
        q.voiced_blocks = r.voiced_blocks;
        q.unvoiced_blocks = r.unvoiced_blocks;
        if (seed == 1) q.lag = r.lag;
    }
    return q;
}

// The synthesizer goes through measure_utterance, averaged over its noise runs; the other models
// are rendered once and aligned by STOI. Both ways overwrite chain_buffer, and frames that do not
// fit a chain give no figures.
ModelQuality measure_on_model(const std::vector<float>& input, const std::vector<LpcFrame>& frames,
                              PlaybackModel model, ChipId chip) {
    ModelQuality m;
    std::string error;
    if (model == PlaybackModel::brantholm) {
        UtteranceQuality q = measure_utterance(input, frames);
        m.stoi = q.stoi;
        m.lsd = q.lsd;
        m.spectral_lsd = q.spectral_lsd;
        // A separate pass over the frames, whose sound is thrown away: it only adds up what
        // voice.frame returns for clipping. One voice serves all frames, so its state carries over
        // from each to the next.
        SynthVoice voice = encoder_voice(chip);
        float out[FRAME_SAMPLES];
        for (const LpcFrame& fr : frames) {
            voice.set_targets(fr);
            m.clipped += voice.frame(out);
            m.samples += FRAME_SAMPLES;
        }
        return m;
    }
    // Only the chip model follows the caller's chip. The chain and the render must use the same
    // layout, or the bytes would be read as other frames.
    const ChipId layout = model == PlaybackModel::chip ? chip : ChipId::tms5220;
    if (!frames_to_chain(frames, error, layout)) return m;
    ModelRender r = model_render({model, layout}, chain_buffer.bytes, chain_buffer.chain_length);
    m.samples = static_cast<int64_t>(r.samples.size());
    for (const FrameMarks& f : r.frames) {
        m.clipped += f.clipped;
        m.wrapped += f.wrapped;
        m.overflowed += f.overflowed;
    }
    std::vector<float> heard(r.samples.size());
    for (size_t i = 0; i < heard.size(); i++) heard[i] = static_cast<float>((r.samples[i] - 128) / 128.0);
    // The models' output has a level of its own, which the distances would count as error, so
    // heard is brought to the input's RMS first. A silent render is left as it is, as there is
    // nothing to scale.
    const double a = rms(input), b = rms(heard);
    if (b > 0)
        for (float& v : heard) v = static_cast<float>(v * a / b);
    UtteranceQuality q = measure_heard(input, frames, heard, true);
    m.stoi = q.stoi;
    m.lsd = q.lsd;
    m.spectral_lsd = q.spectral_lsd;
    return m;
}
