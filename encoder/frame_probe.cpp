/*
 * Plays one LPC frame at a time on a private state. probe_targets moves the former targets to
 * prev_* and looks up the new ones; probe_frame then glides from the first to the second over 8
 * periods of 25 samples while it drives the ten-stage lattice. Call them in turn, once each per
 * frame: probe_frame leaves the targets alone, and carries only the lattice, pitch counter and
 * noise onwards.
 */
#include "encoder/frame_probe.h"

#include "synth/chip_tables.h"
#include "synth/coefficient_tables.h"

void probe_targets(ProbeState& s, const LpcFrame& frame) {
    const ChipTables& t = chip_tables(s.chip);
    SynthParams& p = s.params;
    p.chip = t.chip;
    bool speaking = frame.energy >= 1 && frame.energy <= 14;
    p.prev_energy = p.new_energy;
    p.prev_pitch = p.new_pitch;
    for (int i = 0; i <= 10; i++) p.prev_k[i] = p.new_k[i];
    p.new_energy = t.energy[frame.energy];
    p.new_pitch = speaking ? t.pitch[frame.pitch] : 0;
    if (!speaking)
        for (int i = 0; i <= 10; i++) p.new_k[i] = 0;
    // A repeated frame keeps the new_k already there, those of the frame before, and takes only
    // its own energy and pitch. After a silent frame these are zeros.
    if (!speaking || frame.repeat == 1) return;
    for (int i = 1; i <= 4; i++) p.new_k[i] = t.k[i][frame.k[i]];
    for (int i = 5; i <= 10; i++) p.new_k[i] = frame.pitch != 0 ? t.k[i][frame.k[i]] : 0;
}

bool probe_frame(ProbeState& s, float* out) {
    const SynthParams& p = s.params;
    int64_t x[12];
    for (int i = 0; i < 12; i++) x[i] = s.lattice.x[i];
    int32_t counter = s.lattice.pitch_counter;
    const int32_t* chirp = chip_tables(p.chip).chirp;
    uint32_t noise = s.noise;
    int32_t energy = p.prev_energy;
    int32_t pitch = p.prev_pitch;
    int64_t cur_k[11];
    for (int i = 0; i <= 10; i++) cur_k[i] = p.prev_k[i];
    int32_t target_energy = p.new_energy == END_ENERGY ? 0 : p.new_energy;
    // Out of silence, or when voicing changes, the whole frame plays at the former targets; the
    // new ones take over when the next probe_targets call shifts them to prev_*.
    bool inhibit = (p.prev_energy == 0 && p.new_energy > 0) || (p.prev_pitch > 0 && p.new_pitch == 0) ||
                   (p.prev_pitch == 0 && p.new_pitch > 0);
    const int64_t limit = int64_t{1} << 40;
    bool clipped = false;
    for (int q = 0; q < 8; q++) {
        int32_t divisor = interp_divisors[q];
        for (int sample = 0; sample < 25; sample++) {
            int32_t e;
            if (pitch != 0) {
                e = chirp[counter & (CHIRP_SIZE - 1)];
            } else {
                noise = noise * 1103515245u + 12345u;
                e = (noise & 0x40000) ? 64 : -64;
            }
            // The counter runs 0..pitch, and stays 0 while pitch is 0, so voicing begins at the
            // chirp's start.
            counter = counter + 1 <= pitch ? counter + 1 : 0;
            int64_t u = int64_t{e} * energy - (cur_k[10] * x[10]) / 512;
            uint64_t wide = 0;
#pragma GCC unroll 9
            // Going downwards, each x[i + 1] is overwritten only after the stage above has read
            // it. The divisions truncate towards zero, which a shift would not do for negative
            // products.
            for (int i = 9; i >= 1; i--) {
                u -= (cur_k[i] * x[i]) / 512;
                x[i + 1] = x[i] + (cur_k[i] * u) / 512;
                // Zero for values from -2^40 to 2^40 - 1; anything beyond sets a bit, so one test
                // per sample covers all ten.
                wide |= static_cast<uint64_t>(x[i + 1] + limit) >> 41;
            }
            x[1] = u;
            wide |= static_cast<uint64_t>(u + limit) >> 41;
            if (wide != 0)
                for (int i = 1; i <= 10; i++) x[i] = x[i] > limit ? limit : (x[i] < -limit ? -limit : x[i]);
            // Only the output is clipped: the lattice keeps the unclipped u in x[1].
            int64_t v = u;
            if (v >= CLIP_LEVEL) {
                v = CLIP_LEVEL;
                clipped = true;
            } else if (v <= -CLIP_LEVEL) {
                v = -CLIP_LEVEL;
                clipped = true;
            }
            out[q * 25 + sample] = static_cast<float>(v) * (1.0f / CLIP_LEVEL);
            if (inhibit || sample < 2 || (sample & 1) != 0) continue;
            if (sample == 2) {
                energy += (target_energy - energy) / divisor;
            } else if (sample == 4) {
                pitch += (p.new_pitch - pitch) / divisor;
            } else {
                // Even samples 6 to 24 update coefficients 1 to 10: sample 6 gives 3 - 2 = 1.
                int i = sample / 2 - 2;
                cur_k[i] += (p.new_k[i] - cur_k[i]) / divisor;
            }
        }
    }
    for (int i = 0; i < 12; i++) s.lattice.x[i] = x[i];
    s.lattice.pitch_counter = counter;
    s.noise = noise;
    return clipped;
}
