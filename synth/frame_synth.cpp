#include "synth/frame_synth.h"

#include <cstdlib>

#include "synth/chip_tables.h"
#include "synth/coefficient_tables.h"
#include "synth/speech_fifo.h"

LatticeState lattice_state;
std::atomic<int32_t> volume_level{2};
std::atomic<int32_t> play_status{0};

namespace {

// Far beyond anything a 32-bit lattice could hold. The filter memory is brought back
// inside it after any sample that leaves it, so pathological chains cannot grow it without
// bound, while every value a 32-bit lattice could hold is untouched. Starting a sample
// with |x| <= 2^40 and |k| < 512, every u and x of that sample stays below 2^45.
constexpr int64_t LATTICE_LIMIT = int64_t{1} << 40;

inline int64_t bounded(int64_t v) {
    return v > LATTICE_LIMIT ? LATTICE_LIMIT : (v < -LATTICE_LIMIT ? -LATTICE_LIMIT : v);
}

}  // namespace

void synth_reset() {
    play_status = 0;
    speech_fifo.bit_count = 0;
    speech_fifo.shift = 0;
    lattice_state.pitch_counter = 0;
    for (int32_t& k : synth_params.new_k) k = 0;
    for (int64_t& x : lattice_state.x) x = 0;
    synth_params.new_energy = 0;
    synth_params.new_pitch = 0;
}

void synth_frame(uint8_t* out) {
    const SynthParams& p = synth_params;
    // Local copies: the sample stores through `out` could otherwise alias the state.
    int64_t x[12];
    for (int i = 0; i < 12; i++) x[i] = lattice_state.x[i];
    int32_t counter = lattice_state.pitch_counter;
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
    int32_t volume = volume_level.load(std::memory_order_relaxed);

    for (int q = 0; q < 8; q++) {
        int32_t divisor = interp_divisors[q];
        for (int sample = 0; sample < 25; sample++) {
            int32_t e;
            if (pitch != 0)
                e = chirp[counter & (CHIRP_SIZE - 1)];
            else
                e = (std::rand() & 2) ? 64 : -64;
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

            int64_t v = u > CLIP_LEVEL ? CLIP_LEVEL : (u < -CLIP_LEVEL ? -CLIP_LEVEL : u);
            out[q * 25 + sample] = static_cast<uint8_t>(v * volume / 2048 + 128);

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
    for (int i = 0; i < 12; i++) lattice_state.x[i] = x[i];
    lattice_state.pitch_counter = counter;
}
