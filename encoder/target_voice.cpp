// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/target_voice.h"

#include <algorithm>
#include <cmath>

#include "encoder/closed_loop.h"
#include "encoder/speech_encoder.h"
#include "hardware/talkie_tables.h"
#include "synth/chip_tables.h"

namespace {

// Indexed by the enum's value, so the order must follow EncoderTarget.
const char* const TARGET_NAMES[TARGET_COUNT] = {"brantholm", "chip", "talkie"};

// RMS of a ten-stage lattice's output (k in 1/512) driven by `excite(n)`, after a warm-up.
template <typename Excite> double lattice_rms(const double* k, int last, Excite excite) {
    // Stage i reads x[i] and writes x[i + 1], so ten stages reach x[11]; x[0] is unused.
    double x[12] = {};
    double sum = 0;
    const int warm = 400, measured = 400;
    for (int n = 0; n < warm + measured; n++) {
        double u = excite(n);
        // Runs from the last stage down: x[i + 1] is overwritten only after stage i + 1 has read
        // its value from the sample before. Counting upward would feed new values into the delays.
        for (int i = last; i >= 1; i--) {
            u -= k[i] * x[i];
            x[i + 1] = x[i] + k[i] * u;
        }
        x[1] = u;
        if (n >= warm) sum += u * u;
    }
    return std::sqrt(sum / measured);
}

}  // namespace

// A value outside the enum's range gets the name "chip" rather than reading past the table.
const char* target_name(EncoderTarget target) {
    int i = static_cast<int>(target);
    return i >= 0 && i < TARGET_COUNT ? TARGET_NAMES[i] : TARGET_NAMES[1];
}

bool target_from_name(const std::string& name, EncoderTarget* target) {
    for (int i = 0; i < TARGET_COUNT; i++)
        if (name == TARGET_NAMES[i]) {
            *target = static_cast<EncoderTarget>(i);
            return true;
        }
    return false;
}

// Starts only the voice that `target` selects; the other members keep their defaults, and
// target_frame picks by the same field.
TargetVoice target_voice(EncoderTarget target, ChipId chip) {
    TargetVoice v;
    v.target = target;
    chip = target_chip(target, chip);
    switch (target) {
        case EncoderTarget::brantholm: v.synth = encoder_voice(chip); break;
        case EncoderTarget::chip:
            chip_voice_start(v.chip, chip);
            chip_voice_lead_in(v.chip, {});
            break;
        case EncoderTarget::talkie: talkie_voice_start(v.talkie, true); break;
    }
    return v;
}

// Advances the voice's state, so the frames of a chain must be played in order through one voice.
// Each case scales its own output to the common range where 1.0 is full scale.
void target_frame(TargetVoice& voice, const LpcFrame& frame, float* heard, FrameMarks* marks) {
    switch (voice.target) {
        case EncoderTarget::brantholm: {
            voice.synth.set_targets(frame);
            float out[FRAME_SAMPLES];
            int clipped = voice.synth.frame(out);
            // Heard as playback at its default volume (2) makes it: 8-bit samples of
            // u0 / 1024, truncated toward zero, so that a quiet frame may make no sound.
            for (int i = 0; i < FRAME_SAMPLES; i++)
                heard[i] = std::trunc(out[i] * (CLIP_LEVEL / 1024.0f)) * (1024.0f / CLIP_LEVEL);
            // Added to the count rather than stored, so the caller supplies marks that start from
            // zero.
            if (marks) marks->clipped += clipped;
            return;
        }
        case EncoderTarget::chip: {
            int8_t dac[FRAME_SAMPLES];
            int n = chip_voice_frame(voice.chip, frame, {nullptr, dac, marks});
            for (int i = 0; i < n; i++) heard[i] = dac[i] / 128.0f;
            // The chip voice reports how many samples it made; the rest of the 200 are filled with
            // silence, so `heard` is always fully written.
            for (int i = n; i < FRAME_SAMPLES; i++) heard[i] = 0.0f;
            return;
        }
        case EncoderTarget::talkie: {
            uint8_t bytes[FRAME_SAMPLES];
            talkie_voice_frame(voice.talkie, frame, nullptr, bytes, marks);
            // The output byte is centred on 128: 0 becomes -1.0, 128 becomes 0 and 255 about 0.99.
            for (int i = 0; i < FRAME_SAMPLES; i++) heard[i] = (bytes[i] - 128) / 128.0f;
            return;
        }
    }
}

std::vector<FrameMarks> target_marks(const std::vector<LpcFrame>& frames, EncoderTarget target, ChipId chip,
                                     const VoiceNoise* synth_noise) {
    TargetVoice voice = target_voice(target, chip);
    // Replaced after the voice is started and before the first frame, so the whole chain runs on
    // the given noise.
    if (synth_noise) voice.synth.noise = *synth_noise;
    std::vector<FrameMarks> marks(frames.size());
    float heard[FRAME_SAMPLES];
    for (size_t f = 0; f < frames.size(); f++) target_frame(voice, frames[f], heard, &marks[f]);
    LpcFrame stop{};
    stop.energy = STOP_ENERGY;
    FrameMarks end;
    target_frame(voice, stop, heard, &end);
    // What the stop frame clips or wraps is charged to the last real frame. With no frames there
    // is nothing to charge and the result is empty.
    if (!marks.empty()) {
        marks.back().clipped += end.clipped;
        marks.back().wrapped += end.wrapped;
        marks.back().overflowed += end.overflowed;
    }
    return marks;
}

std::vector<float> target_sound(const std::vector<LpcFrame>& frames, EncoderTarget target, ChipId chip) {
    TargetVoice voice = target_voice(target, chip);
    // One frame more than the input, for the stop frame: 3 frames give 800 samples and an empty
    // chain 200.
    std::vector<float> out((frames.size() + 1) * FRAME_SAMPLES);
    LpcFrame stop{};
    stop.energy = STOP_ENERGY;
    for (size_t f = 0; f <= frames.size(); f++)
        target_frame(voice, f < frames.size() ? frames[f] : stop, out.data() + f * FRAME_SAMPLES, nullptr);
    return out;
}

// Brings three table layouts to one unit. The chip's raw rows count from 0, hence i - 1. The
// player's K1 and K2 are on a 1/32768 scale and the others on 1/128: 16384 / 64 and 64 * 4 both
// give 256, a coefficient of 0.5. `index` is not checked here.
double target_k(EncoderTarget target, ChipId chip, int i, int index) {
    switch (target) {
        case EncoderTarget::brantholm: return chip_tables(chip).k[i][index];
        case EncoderTarget::chip: return chip_raw_tables(chip).k[i - 1][index];
        case EncoderTarget::talkie: return i <= 2 ? TALKIE_K[i][index] / 64.0 : TALKIE_K[i][index] * 4.0;
    }
    return 0;
}

// Only the player's index is clamped to its table; for the other targets the caller must pass a
// valid one.
double target_energy(EncoderTarget target, ChipId chip, int index) {
    switch (target) {
        case EncoderTarget::brantholm: return chip_tables(chip).energy[index];
        case EncoderTarget::chip: return chip_raw_tables(chip).energy[index];
        case EncoderTarget::talkie: return TALKIE_ENERGY[std::clamp(index, 0, TALKIE_ENERGY_COUNT - 1)];
    }
    return 0;
}

double target_unit_gain(EncoderTarget target, ChipId chip, const LpcFrame& f) {
    chip = target_chip(target, chip);
    if (target == EncoderTarget::brantholm) return unit_gain(f, chip) / CLIP_LEVEL;
    double k[11] = {};
    // Unvoiced frames run through the first four stages only, so whatever k5..k10 hold has no
    // effect.
    const int last = f.pitch == 0 ? 4 : 10;
    for (int i = 1; i <= last; i++) k[i] = target_k(target, chip, i, f.k[i]) / 512.0;
    uint16_t noise = CHIP_NOISE_RESET;
    if (target == EncoderTarget::chip) {
        // u11 = E e / 8: the chirp indexed by the pitch counter (0..P - 1), or +-64.
        const ChipRawTables& t = chip_raw_tables(chip);
        // In samples. Taken as at least 1 in the modulo below, since a table entry of 0 would
        // divide by zero; past the chirp's end its last entry is held.
        const int period = t.pitch[f.pitch];
        return lattice_rms(k, last, [&](int n) {
                   if (f.pitch == 0) {
                       // Captured by reference, so the register steps on with each sample; its new
                       // low bit chooses the sign.
                       noise = CHIP_NOISE_AFTER_SAMPLE[noise];
                       return (noise & 1) ? -8.0 : 8.0;
                   }
                   return t.chirp[std::min(n % std::max(period, 1), CHIP_CHIRP_ENTRIES - 1)] / 8.0;
               }) /
               CHIP_FULL_SCALE;
    }
    // The player: chirp * E / 256 by a counter running 0..P, or +-E.
    const int period = TALKIE_PITCH[f.pitch & 63] + 1;
    // Must not start at 0, because a shift register holding 0 stays there and would give a
    // constant instead of noise.
    uint32_t r = 1;
    return lattice_rms(k, last, [&](int n) {
               if (f.pitch == 0) {
                   r = (r & 1) ? (r >> 1) ^ TALKIE_NOISE_TAPS : r >> 1;
                   return (r & 1) ? 1.0 : -1.0;
               }
               int c = n % period;
               // Unlike the chip's held last entry, the excitation is 0 from the chirp's end to
               // the next period.
               return c < TALKIE_CHIRP_SIZE ? TALKIE_CHIRP[c] / 256.0 : 0.0;
           }) /
           TALKIE_FULL_SCALE;
}
