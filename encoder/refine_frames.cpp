// SPDX-License-Identifier: GPL-3.0-or-later
// The closed loop over a whole chain (refine_closed_loop: each frame in order, then the
// energies jointly, encoder/energy_path.h), the wrap removal after it, and the encoder's
// voice of the synthesizer (encoder/closed_loop.h).
#include <algorithm>

#include "encoder/closed_loop.h"
#include "encoder/energy_path.h"

namespace {

constexpr int BLOCK = FRAME_SAMPLES;
// Measured on human readings and commands (pocketsphinx-testdata, 14 recordings, heard on
// the target): 1.02 -> 1.03 takes 162 -> 153 bytes per second of speech on the chip
// with STOI unchanged (0.742; the synthetic set 0.792 -> 0.794); 1.05 costs 0.011 STOI.
constexpr double REPEAT_TOLERANCE = 1.03;
// On the chip and the player the voiced filter is fitted against their chirp, and a
// frame's error is about half what it is on the synthesizer: there a repeat within 3 % of
// it is a much closer call. Measured on the human set: on the player 1.06 takes 170 -> 149
// bytes per second of speech for STOI 0.744 -> 0.742; on the chip, whose envelope term
// also counts less (encoder/closed_loop.cpp), 1.11 keeps 154 bytes per second.
double repeat_tolerance(EncoderTarget target) {
    switch (target) {
        case EncoderTarget::brantholm: return REPEAT_TOLERANCE;
        case EncoderTarget::chip: return 1.11;
        case EncoderTarget::talkie: return 1.06;
    }
    return REPEAT_TOLERANCE;
}

bool speaking(const LpcFrame& f) { return f.energy >= 1 && f.energy <= 14; }

}  // namespace

namespace {

// The marks frame `fr` makes from `state`, with those of the frame after it (its energy at
// most fr's; the stop frame after the last).
FrameMarks try_marks(const TargetVoice& state, const LpcFrame& fr, const LpcFrame* next, FrameMarks* own) {
    TargetVoice s = state;
    float heard[BLOCK];
    FrameMarks first, both;
    target_frame(s, fr, heard, &first);
    both = first;
    // The last frame is followed by the stop frame, which moves from its targets to silence.
    LpcFrame after{};
    after.energy = STOP_ENERGY;
    if (next != nullptr) {
        after = *next;
        if (speaking(after)) after.energy = std::min(after.energy, fr.energy);
    }
    target_frame(s, after, heard, &both);
    if (own) *own = first;
    return both;
}

}  // namespace

void refine_closed_loop(std::vector<LpcFrame>& frames, const std::vector<float>& samples,
                        const std::vector<FrameAnalysis>& analysis, const RefineOptions& options,
                        const std::function<void(double)>& progress) {
    WorkerPool pool(options.threads);
    ClosedLoop loop(samples, &pool, options.input_scale);
    TargetVoice state = target_voice(options.target, options.chip);
    int effect_k[11] = {};
    bool effect_voiced = false, have_effect = false;
    float heard[BLOCK];
    const int n = static_cast<int>(frames.size());
    double budget = 0;  // clipped samples still allowed
    for (int f = 0; f < n; f++) {
        if (progress && f % 64 == 0) progress(static_cast<double>(f) / n);
        budget += options.allow_clip * BLOCK;
        LpcFrame& fr = frames[static_cast<size_t>(f)];
        const LpcFrame* next = f + 1 < n ? &frames[static_cast<size_t>(f + 1)] : nullptr;
        if (speaking(fr)) {
            LpcFrame start = fr;
            if (start.repeat == 1 && !have_effect) start.repeat = 0;
            LpcFrame best = loop.refine(state, start, next, f, analysis[static_cast<size_t>(f)], effect_k);
            // A repeat costs 39 fewer bits for a voiced frame: kept when it sounds no worse,
            // within REPEAT_TOLERANCE of the error.
            if (options.allow_repeat && best.repeat == 0 && have_effect && effect_voiced == (best.pitch != 0)) {
                LpcFrame rep = best;
                rep.repeat = 1;
                for (int i = 1; i <= 10; i++) rep.k[i] = 0;
                std::vector<double> e = loop.errors(state, {best, rep}, next, f);
                bool same = true;
                for (int i = 1; i <= (best.pitch != 0 ? 10 : 4); i++) same = same && best.k[i] == effect_k[i];
                if (same || e[1] <= e[0] * repeat_tolerance(options.target)) best = rep;
            }
            // No sample may wrap, and the clipped ones must fit in the budget: the energy
            // comes down until they do, in this frame and in the next one, which starts from
            // its targets.
            for (;;) {
                FrameMarks own;
                FrameMarks both = try_marks(state, best, next, &own);
                bool wraps = marks_wrap(both);
                bool clips = both.clipped > 0 && both.clipped > budget;
                if ((!wraps && !clips) || best.energy <= 1) break;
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
        FrameMarks marks;
        target_frame(state, fr, heard, &marks);
        budget = std::max(0.0, budget - marks.clipped);
        loop.commit(f, heard);
    }
    // The energies once more, jointly over the chain, then the repeats. Measured on human
    // readings and commands (pocketsphinx-testdata, 14 recordings, each heard on its
    // target): STOI on the chip tms5220 0.760 -> 0.777 (held-out half 0.787 -> 0.799),
    // tms5200 0.756 -> 0.770 (0.778 -> 0.791), the player 0.744 -> 0.752; the synthetic set
    // on the chip 0.793 -> 0.807, the player 0.781 -> 0.787. The repeats then take 158 ->
    // 153 bytes per second of speech on the chip, 156 -> 150 on tms5200, 170 -> 166 on the
    // player, STOI unchanged.
    choose_energies(frames, samples, options, pool);
    choose_repeats(frames, samples, options, pool);
}

int remove_wraps(std::vector<LpcFrame>& frames, EncoderTarget target, ChipId chip, bool clips) {
    // Each round lowers every frame that wraps or clips (or, for a silent one, the speaking
    // frame before it, whose sound it rings on) by one step, then plays the chain again:
    // the frames after a changed one sound differently. Every round lowers an energy or
    // silences a frame, so the rounds end.
    int changed = 0;
    for (;;) {
        std::vector<FrameMarks> marks = target_marks(frames, target, chip);
        std::vector<bool> lower(frames.size(), false);
        for (size_t f = 0; f < frames.size(); f++) {
            if (!marks_wrap(marks[f]) && !(clips && marks[f].clipped > 0)) continue;
            size_t g = f;
            while (g > 0 && !speaking(frames[g])) g--;
            if (speaking(frames[g])) lower[g] = true;
        }
        bool any = false;
        for (size_t g = 0; g < frames.size(); g++) {
            if (!lower[g]) continue;
            any = true;
            changed++;
            if (frames[g].energy > 1)
                frames[g].energy--;
            else
                frames[g] = LpcFrame{};
        }
        if (!any) return changed;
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
