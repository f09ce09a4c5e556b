// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/speech_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "encoder/closed_loop.h"
#include "encoder/excitation_fit.h"
#include "encoder/lpc_math.h"
#include "encoder/pitch_tracker.h"
#include "encoder/voicing_rules.h"
#include "hardware/chip_raw_tables.h"
#include "hardware/talkie_tables.h"
#include "synth/chip_tables.h"
#include "synth/coefficient_tables.h"
#include "synth/frame_synth.h"

namespace {

constexpr int FRAME = FRAME_SAMPLES;
constexpr int LPC_WINDOW = 256;
// Frame f is analysed around sample f * 200 + 250: its sound comes out of the synthesizer
// while it moves from the previous frame's targets to this frame's, and sits best on the
// input there (measured: 200 gives 1.3 dB more spectral distance on voiced frames).
constexpr int ANALYSIS_OFFSET = 250;
// The player takes a frame's parameters at its first sample and holds them: its sound of
// frame f is centred on the frame itself.
constexpr int TALKIE_ANALYSIS_OFFSET = 100;
// The chip and the player: the loudest 25 ms of the input is brought to this RMS (of the
// target's full scale). An LPC voice's peaks stand about three times above its RMS; the
// closed loop lowers what still clips.
constexpr double LOUDEST_RMS = 0.3;
constexpr double FULL_SCALE = CLIP_LEVEL;  // input 1.0 is the synthesizer's clip level
constexpr double SILENCE_RMS = 0.0015;     // about -56 dB of full scale
int nearest(const int32_t* table, int first, int last, double value) {
    int best = first;
    for (int i = first; i <= last; i++)
        if (std::fabs(table[i] - value) < std::fabs(table[best] - value)) best = i;
    return best;
}

int nearest_log(const int32_t* table, int first, int last, double value) {
    if (value <= 0) return first;
    int best = first;
    for (int i = first; i <= last; i++)
        if (std::fabs(std::log(table[i] / value)) < std::fabs(std::log(table[best] / value))) best = i;
    return best;
}

double rms(const std::vector<float>& x, int from, int to) {
    double sum = 0;
    int n = 0;
    for (int i = std::max(from, 0); i < std::min(to, static_cast<int>(x.size())); i++, n++) sum += double(x[i]) * x[i];
    return n ? std::sqrt(sum / (to - from)) : 0.0;
}

}  // namespace

double unit_gain(const LpcFrame& f, ChipId chip) {
    const ChipTables& t = chip_tables(chip);
    double k[11] = {};
    int last = f.pitch == 0 ? 4 : 10;
    for (int i = 1; i <= last; i++) k[i] = t.k[i][f.k[i]] / 512.0;
    int period = t.pitch[f.pitch];
    double x[12] = {};
    int counter = 0;
    uint32_t noise = 0x5220;
    double sum = 0;
    const int warm = 400, measured = 400;
    for (int n = 0; n < warm + measured; n++) {
        double e;
        if (period != 0) {
            e = t.chirp[counter & (CHIRP_SIZE - 1)];
            counter = counter + 1 <= period ? counter + 1 : 0;
        } else {
            noise = noise * 1103515245u + 12345u;
            e = (noise & 0x40000) ? 64 : -64;
        }
        double u = e;
        for (int i = 10; i >= 1; i--) {
            u -= k[i] * x[i];
            x[i + 1] = x[i] + k[i] * u;
        }
        x[1] = u;
        if (n >= warm) sum += u * u;
    }
    return std::sqrt(sum / measured);
}

std::vector<LpcFrame> encode_speech(const std::vector<float>& samples, const EncoderOptions& options,
                                    EncodeStats* stats, const std::function<void(double)>& progress) {
    const EncoderTarget target = options.target;
    const ChipId chip = target_chip(target, options.chip);
    const int offset = target == EncoderTarget::talkie ? TALKIE_ANALYSIS_OFFSET : ANALYSIS_OFFSET;
    int frames = static_cast<int>((samples.size() + FRAME - 1) / FRAME);
    std::vector<PitchEstimate> pitch = track_pitch(samples, frames, offset);
    // The input on the target's scale.
    double scale = 1.0;
    if (target != EncoderTarget::brantholm) {
        double loudest = 0;
        for (int f = 0; f < frames; f++) loudest = std::max(loudest, rms(samples, f * FRAME, f * FRAME + FRAME));
        if (loudest > 0) scale = LOUDEST_RMS / loudest;
    }
    int32_t k_table[11][32] = {}, pitch_table[64] = {};
    for (int i = 1; i <= 10; i++)
        for (int j = 0; j <= K_MAX[i]; j++) k_table[i][j] = static_cast<int32_t>(std::lround(target_k(target, chip, i, j)));
    for (int j = 0; j < 64; j++)
        pitch_table[j] = target == EncoderTarget::chip      ? chip_raw_tables(chip).pitch[j]
                         : target == EncoderTarget::talkie ? TALKIE_PITCH[j]
                                                           : chip_tables(chip).pitch[j];
    // A table value P repeats every P + 1 samples on the synthesizer and the player, every P
    // samples on the chip.
    const double period_less = target == EncoderTarget::chip ? 0.0 : 1.0;
    // The player's two most extreme K1 entries at each end wrap its lattice: the analysis
    // starts from the next ones (the closed loop takes them only when clearly better).
    const int k1_first = target == EncoderTarget::talkie ? 2 : 0;
    const int k1_last = target == EncoderTarget::talkie ? K_MAX[1] - 2 : K_MAX[1];
    std::vector<float> window = hamming_window(LPC_WINDOW);
    // The inverse of each pitch index's pulse, made on first use.
    PulseInverse inverses[64];
    bool have_inverse[64] = {};
    auto voiced_inverse = [&](int index) -> const PulseInverse& {
        if (!have_inverse[index]) {
            std::vector<double> pulse = target_pulse(target, chip, index);
            inverses[index] = pulse_inverse(pulse.data(), static_cast<int>(pulse.size()));
            have_inverse[index] = true;
        }
        return inverses[index];
    };
    std::vector<LpcFrame> out;
    out.reserve(static_cast<size_t>(frames));
    EncodeStats count;
    std::vector<FrameAnalysis> analysis(static_cast<size_t>(frames));
    const int pitch_max = chip_layout(chip).pitch_max;
    bool was_voiced = false;
    LpcFrame sent{};  // the k values in effect: those of the last frame that carried them
    bool have_sent = false;

    for (int f = 0; f < frames; f++) {
        // The analysis takes about a tenth of the time, the closed loop the rest.
        if (progress && f % 64 == 0) progress(0.1 * f / frames);
        int centre = f * FRAME + offset;
        LpcFrame frame{};
        double level = rms(samples, centre - FRAME / 2, centre + FRAME / 2);
        if (level < SILENCE_RMS) {
            out.push_back(frame);
            count.silence++;
            have_sent = false;
            was_voiced = false;
            continue;
        }
        FrameAnalysis& an = analysis[static_cast<size_t>(f)];
        // Noise excitation is white: the unvoiced filter is fitted to the input itself.
        double k[LPC_ORDER + 1];
        window_reflection(samples, scale, centre, PulseInverse{}, window, k);
        auto quantize = [&](const double* kk, int* into) {
            for (int i = 1; i <= 10; i++)
                into[i] = nearest(k_table[i], i == 1 ? k1_first : 0, i == 1 ? k1_last : K_MAX[i], kk[i] * 512.0);
        };
        int unvoiced_k[11] = {};
        quantize(k, unvoiced_k);
        std::copy_n(unvoiced_k, 11, an.k);

        const PitchEstimate& p = pitch[static_cast<size_t>(f)];
        bool voiced = frame_voiced(pitch, f, options.unvoiced_threshold, was_voiced);
        was_voiced = voiced;
        an.periodicity = p.voicing;
        an.voicing_close = voicing_close(p, options.unvoiced_threshold);
        an.pitch_free = options.pitch_override == 0 && options.pitch_offset == 0;
        if (p.period > 0) an.pitch = nearest_log(pitch_table, 1, pitch_max, p.period - period_less);
        int voiced_pitch = 0;
        if (p.period > 0 || voiced) {
            int index = options.pitch_override > 0 ? std::min(options.pitch_override, pitch_max)
                                                   : an.pitch + options.pitch_offset;
            voiced_pitch = std::clamp(index, 1, pitch_max);
        }
        if (voiced) frame.pitch = voiced_pitch;
        // On the chip and the player the voiced filter (and the one the closed loop tries
        // when it voices the frame) is fitted to the input whitened by the chirp of the
        // pitch it plays (encoder/excitation_fit.h). Measured on human readings and commands
        // (pocketsphinx-testdata, each chain heard on its target): STOI on the chip 0.760 ->
        // 0.818 (held-out recordings 0.787 -> 0.844), tms5200 0.756 -> 0.812, the envelope
        // distance 9.4 -> 4.6 dB; the synthetic set on the chip 0.793 -> 0.837 (with the
        // repeat tolerance of encoder/refine_frames.cpp that keeps the bytes). The
        // synthesizer's own chirp is nearly flat above 500 Hz: fitted against it, its chains
        // scored the same (0.790), and they stay fitted to the input.
        if (voiced_pitch > 0 && target != EncoderTarget::brantholm) {
            window_reflection(samples, scale, centre, voiced_inverse(voiced_pitch), window, k);
            quantize(k, an.k);
        }
        int last = voiced ? 10 : 4;
        for (int i = 1; i <= last; i++) frame.k[i] = voiced ? an.k[i] : unvoiced_k[i];

        // The energy that makes the frame's filter output as loud as the input.
        double wanted = target == EncoderTarget::brantholm
                            ? level * FULL_SCALE / unit_gain(frame, chip)
                            : level * scale / target_unit_gain(target, chip, frame);
        if (wanted < target_energy(target, chip, 1) * 0.5) {
            out.push_back(LpcFrame{});
            count.silence++;
            have_sent = false;
            was_voiced = false;
            continue;
        }
        int32_t energies[15];
        for (int e = 0; e < 15; e++) energies[e] = static_cast<int32_t>(target_energy(target, chip, e));
        frame.energy = nearest_log(energies, 1, 14, wanted);

        // A frame whose k are all within one step of those in effect repeats them.
        if (options.repeat && have_sent && (sent.pitch != 0) == voiced) {
            bool close = true;
            for (int i = 1; i <= last; i++) close = close && std::abs(frame.k[i] - sent.k[i]) <= 1;
            if (close) {
                frame.repeat = 1;
                for (int i = 1; i <= 10; i++) frame.k[i] = 0;
                out.push_back(frame);
                count.repeated++;
                continue;
            }
        }
        sent = frame;
        have_sent = true;
        out.push_back(frame);
        (voiced ? count.voiced : count.unvoiced)++;
    }
    shape_transitions(out, analysis);
    if (target == EncoderTarget::chip) unvoice_islands(out, analysis);
    RefineOptions refine(chip);
    refine.target = target;
    refine.allow_repeat = options.repeat;
    refine.allow_clip = std::max(options.allow_clip, 0.0);
    refine.threads = options.threads;
    refine.input_scale = scale;
    refine_closed_loop(out, samples, analysis, refine, [&](double done) {
        if (progress) progress(0.1 + 0.9 * done);
    });
    if (options.gain != 0)
        for (LpcFrame& fr : out)
            if (fr.energy > 0) fr.energy = std::clamp(fr.energy + options.gain, 1, 14);
    if (options.trim) {
        size_t first = 0, end = out.size();
        while (first < end && out[first].energy == 0) first++;
        while (end > first && out[end - 1].energy == 0) end--;
        count.silence -= static_cast<int>(first + (out.size() - end));
        count.trimmed_front = static_cast<int>(first);
        out = std::vector<LpcFrame>(out.begin() + static_cast<long>(first), out.begin() + static_cast<long>(end));
    }
    // Whatever the gain and the trim did, no frame wraps on the target, nor clips there
    // unless clipping was allowed (nor wraps on the second player asked for: lowering a
    // frame for one never makes it wrap on the other, but the frames after it sound
    // differently, so both are played again until neither changes). The synthesizer's clip
    // level is the editor's, which a gain may pass on purpose.
    const bool no_clip = refine.allow_clip <= 0 && target != EncoderTarget::brantholm;
    remove_wraps(out, target, chip, no_clip);
    if (options.also_clean_on != target && options.also_clean_on != EncoderTarget::brantholm)
        while (remove_wraps(out, options.also_clean_on, chip) > 0 && remove_wraps(out, target, chip, no_clip) > 0) {
        }
    if (progress) progress(1.0);
    if (stats) *stats = count;
    return out;
}

std::string target_summary(const std::vector<LpcFrame>& frames, EncoderTarget target, ChipId chip) {
    int clip = 0, wrap = 0;
    // Judged as `check` judges the chain: on the synthesizer with the noise every playback
    // pass starts from (the closed loop draws a noise of its own).
    const VoiceNoise heard = VoiceNoise::seeded(PLAYBACK_NOISE_SEED);
    for (const FrameMarks& m : target_marks(frames, target, target_chip(target, chip), &heard)) {
        clip += m.clipped > 0;
        wrap += marks_wrap(m);
    }
    const std::string on = std::string(" on ") + target_name(target);
    if (clip == 0 && wrap == 0) return "clean" + on;
    auto count = [](int n, const char* one, const char* many) {
        return std::to_string(n) + " " + (n == 1 ? one : many);
    };
    if (wrap == 0) return count(clip, "frame clips", "frames clip") + on;
    if (clip == 0) return count(wrap, "frame wraps", "frames wrap") + on;
    return count(clip, "frame clips", "frames clip") + ", " + std::to_string(wrap) + (wrap == 1 ? " wraps" : " wrap") + on;
}

bool frames_to_chain(const std::vector<LpcFrame>& frames, std::string& error, ChipId chip) {
    std::strcpy(chain_path, "-");
    if (frames.size() > static_cast<size_t>(CHAIN_CAPACITY)) {
        char text[200];
        std::snprintf(text, sizeof text,
                      "the recording makes %zu frames (%.1f s); a chain holds at most 65536 frames",
                      frames.size(), frames.size() * 0.025);
        error = text;
        frame_table.frame_count = 0;
        chain_encode_all(chip);
        return false;
    }
    for (size_t i = 0; i < frames.size(); i++) {
        lpc_frame = frames[i];
        frame_format_row(static_cast<int>(i));
    }
    frame_table.frame_count = static_cast<int32_t>(frames.size());
    if (int over = chain_rows_overflow(chip)) {
        char text[240];
        std::snprintf(text, sizeof text,
                      "the recording is too long for one chain: its %zu frames (%.1f s) need more than "
                      "65536 bytes; the last %d do not fit",
                      frames.size(), frames.size() * 0.025, over);
        error = text;
        frame_table.frame_count = 0;
        chain_encode_all(chip);
        return false;
    }
    chain_encode_all(chip);
    return true;
}
