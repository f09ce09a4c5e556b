// SPDX-License-Identifier: GPL-3.0-or-later
#include "synth/synth_voice.h"

#include "synth/chip_tables.h"
#include "synth/coefficient_tables.h"

namespace {

// Far beyond anything a 32-bit lattice could hold. The filter memory is brought back
// inside it after any sample that leaves it, so pathological chains cannot grow it without
// bound, while every value a 32-bit lattice could hold is untouched. Starting a sample
// with |x| <= 2^40 and |k| < 512, every u and x of that sample stays below 2^45.
constexpr int64_t LATTICE_LIMIT = int64_t{1} << 40;

inline int64_t bounded(int64_t v) {
    return v > LATTICE_LIMIT ? LATTICE_LIMIT : (v < -LATTICE_LIMIT ? -LATTICE_LIMIT : v);
}

constexpr int RING = 31;  // the additive generator's lag: each draw adds the words 31 and 3 back

}  // namespace

VoiceNoise VoiceNoise::seeded(unsigned seed) {
    VoiceNoise n;
    n.reseed(seed);
    return n;
}

VoiceNoise VoiceNoise::congruential(uint32_t seed) {
    VoiceNoise n;
    n.kind = Kind::congruential;
    n.lcg = seed;
    return n;
}

void VoiceNoise::reseed(unsigned seed) {
    kind = Kind::additive;
    if (seed == 0) seed = 1;
    // The words 16807^i * seed modulo 2^31 - 1 (Schrage's method keeps them in 31 bits),
    // then 310 draws thrown away.
    int32_t word = static_cast<int32_t>(seed);
    ring[0] = word;
    for (int i = 1; i < RING; i++) {
        const int64_t hi = word / 127773;
        const int64_t lo = word % 127773;
        int64_t next = 16807 * lo - 2836 * hi;
        if (next < 0) next += 2147483647;
        word = static_cast<int32_t>(next);
        ring[i] = word;
    }
    front = 3;
    rear = 0;
    for (int i = 0; i < RING * 10; i++) next_additive();
}

int32_t VoiceNoise::next_additive() {
    const uint32_t sum = static_cast<uint32_t>(ring[front]) + static_cast<uint32_t>(ring[rear]);
    ring[front] = static_cast<int32_t>(sum);
    front = front + 1 == RING ? 0 : front + 1;
    rear = rear + 1 == RING ? 0 : rear + 1;
    return static_cast<int32_t>(sum >> 1);
}

// Kept out of the sample loop: inlined, it slows the voiced samples there by a quarter.
[[gnu::noinline]] int VoiceNoise::pulse() {
    if (kind == Kind::additive) return (next_additive() & 2) ? 64 : -64;
    lcg = lcg * 1103515245u + 12345u;
    return (lcg & 0x40000) ? 64 : -64;
}

void SynthVoice::reset() {
    lattice = LatticeState{};
    for (int32_t& k : params.new_k) k = 0;
    params.new_energy = 0;
    params.new_pitch = 0;
}

void SynthVoice::set_targets(int energy, int repeat, int pitch, const int* k) {
    const ChipTables& t = chip_tables(chip);
    SynthParams& p = params;
    p.chip = t.chip;
    bool speaking = energy >= 1 && energy <= 14;
    p.prev_energy = p.new_energy;
    p.prev_pitch = p.new_pitch;
    for (int i = 0; i <= 10; i++) p.prev_k[i] = p.new_k[i];

    p.new_energy = t.energy[energy];
    p.new_pitch = t.pitch[pitch];
    if (!speaking)
        for (int i = 0; i <= 10; i++) p.new_k[i] = 0;
    // A repeated frame (and every non-speaking one) keeps the k targets of the frame
    // before it, or the cleared ones.
    if (!speaking || repeat == 1) return;
    for (int i = 1; i <= 4; i++) p.new_k[i] = t.k[i][k[i]];
    for (int i = 5; i <= 10; i++) p.new_k[i] = pitch != 0 ? t.k[i][k[i]] : 0;
}

void SynthVoice::set_targets(const LpcFrame& f) {
    const bool speaking = f.energy >= 1 && f.energy <= 14;
    set_targets(f.energy, speaking ? f.repeat : 1, speaking ? f.pitch : 0, f.k);
}

bool SynthVoice::ended() const { return params.new_energy == END_ENERGY; }

int SynthVoice::frame(int32_t* out) {
    const SynthParams& p = params;
    // Local copies: the sample stores through `out` could otherwise alias the state.
    int64_t x[12];
    for (int i = 0; i < 12; i++) x[i] = lattice.x[i];
    int32_t counter = lattice.pitch_counter;
    const int32_t* chirp = chip_tables(p.chip).chirp;

    int32_t energy = p.prev_energy;
    int32_t pitch = p.prev_pitch;
    int64_t cur_k[11];
    for (int i = 0; i <= 10; i++) cur_k[i] = p.prev_k[i];
    int32_t target_energy = p.new_energy == END_ENERGY ? 0 : p.new_energy;

    // Interpolation is inhibited when speech starts from silence or the frame changes
    // between voiced and unvoiced: the frame then keeps the previous targets throughout.
    bool inhibit = (p.prev_energy == 0 && p.new_energy > 0) || (p.prev_pitch > 0 && p.new_pitch == 0) ||
                   (p.prev_pitch == 0 && p.new_pitch > 0);
    int clipped = 0;

    for (int q = 0; q < 8; q++) {
        int32_t divisor = interp_divisors[q];
        for (int sample = 0; sample < 25; sample++) {
            int32_t e = pitch != 0 ? chirp[counter & (CHIRP_SIZE - 1)] : noise.pulse();
            counter = counter + 1 <= pitch ? counter + 1 : 0;

            // u[i - 1] = u[i] - k[i] * x[i] / 512, then x[i + 1] = x[i] + k[i] * u[i - 1] / 512,
            // x[i] being the value from before this sample. x[11] is never read, so the
            // first stage only forms u[9].
            int64_t u = int64_t{e} * energy - (cur_k[10] * x[10]) / 512;  // u[9]
            uint64_t wide = 0;
#pragma GCC unroll 9
            for (int i = 9; i >= 1; i--) {
                u -= (cur_k[i] * x[i]) / 512;
                x[i + 1] = x[i] + (cur_k[i] * u) / 512;
                wide |= static_cast<uint64_t>(x[i + 1] + LATTICE_LIMIT) >> 41;
            }
            x[1] = u;  // unclipped
            wide |= static_cast<uint64_t>(u + LATTICE_LIMIT) >> 41;
            if (wide != 0)
                for (int i = 1; i <= 10; i++) x[i] = bounded(x[i]);

            int64_t v = u;
            if (v >= CLIP_LEVEL) {
                v = CLIP_LEVEL;
                clipped++;
            } else if (v <= -CLIP_LEVEL) {
                v = -CLIP_LEVEL;
                clipped++;
            }
            out[q * 25 + sample] = static_cast<int32_t>(v);

            if (inhibit || sample < 2 || (sample & 1) != 0) continue;
            if (sample == 2) {
                energy += (target_energy - energy) / divisor;
            } else if (sample == 4) {
                pitch += (p.new_pitch - pitch) / divisor;
            } else {
                int i = sample / 2 - 2;  // k1 at sample 6 .. k10 at sample 24
                cur_k[i] += (p.new_k[i] - cur_k[i]) / divisor;
            }
        }
    }
    for (int i = 0; i < 12; i++) lattice.x[i] = x[i];
    lattice.pitch_counter = counter;
    return clipped;
}

int SynthVoice::frame(uint8_t* out, int volume) {
    int32_t u[FRAME_SAMPLES];
    const int clipped = frame(u);
    for (int i = 0; i < FRAME_SAMPLES; i++) out[i] = static_cast<uint8_t>(int64_t{u[i]} * volume / 2048 + 128);
    return clipped;
}

int SynthVoice::frame(float* out) {
    int32_t u[FRAME_SAMPLES];
    const int clipped = frame(u);
    for (int i = 0; i < FRAME_SAMPLES; i++) out[i] = static_cast<float>(u[i]) * (1.0f / CLIP_LEVEL);
    return clipped;
}
