// SPDX-License-Identifier: GPL-3.0-or-later
#include "hardware/chip_voice.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool is_fifo_chip(ChipId chip) { return chip == ChipId::tms5200 || chip == ChipId::tms5220; }

// Target of parameter slot p (0 energy, 1 pitch, 2..11 K1..K10) from the index registers.
int32_t slot_target(const ChipVoice& v, int p) {
    if (p == 0) return v.tables->energy[v.energy_index];
    if (p == 1) return v.tables->pitch[v.pitch_index];
    return v.tables->k[p - 2][v.k_index[p - 2]];
}

int32_t& slot_value(ChipVoice& v, int p) {
    if (p == 0) return v.energy;
    if (p == 1) return v.pitch;
    return v.k[p - 2];
}

// The B-sample update of slot p, with the IP's shift.
void update_slot(ChipVoice& v, int p, int shift) {
    bool zero = v.zero_all || (p >= 6 && v.zero_upper);  // slots 6..11: K5..K10
    bool hold = v.inhibit && shift != 0;                 // inhibit holds through IP 1..7
    int32_t& c = slot_value(v, p);
    c = chip_interpolate(c, slot_target(v, p), shift, hold, zero);
    if (p == 0 && v.t == CHIP_IP0_ENERGY) v.pitch_zero = false;
}

// The lattice pass of one sample for excitation e. Sums are kept wide (b included, from
// one sample to the next); each value is reduced to 15 bits where it enters a multiply and
// at the output, and `wrapped` is set when one of them lay outside -16384..16383 (then
// v + 16384 taken unsigned passes 32767: the values are ORed together and tested once).
// The coefficient operands need no 10-bit wrap: tables and interpolation keep them within
// -512..511. Returns y before reduction.
inline int32_t lattice(ChipVoice& v, int32_t e, bool& wrapped) {
    int32_t u[11];
    u[10] = (v.energy_prev * (e * 64)) >> 9;  // m(E_prev, 64 e): never wraps (|64 e| <= 8192)
    uint32_t seen = 0;
#pragma GCC unroll 10
    for (int i = 9; i >= 0; i--) {
        seen |= static_cast<uint32_t>(v.b[i] + 16384);
        u[i] = u[i + 1] - ((v.k[i] * chip_wrap15(v.b[i])) >> 9);
    }
#pragma GCC unroll 9
    for (int i = 8; i >= 0; i--) {
        seen |= static_cast<uint32_t>(u[i] + 16384);
        v.b[i + 1] = v.b[i] + ((v.k[i] * chip_wrap15(u[i])) >> 9);
    }
    v.b[0] = u[0];
    wrapped = seen > 32767u;
    return u[0];
}

}  // namespace

void chip_voice_start(ChipVoice& voice, ChipId chip) {
    voice = ChipVoice{};
    voice.chip = chip;
    voice.tables = &chip_raw_tables(chip);
    voice.fifo_chip = is_fifo_chip(chip);
    if (voice.fifo_chip) {
        for (int i = 4; i < 7; i++) voice.k_index[i] = 15;  // K5..K7
        for (int i = 7; i < 10; i++) voice.k_index[i] = 7;  // K8..K10
    }
    voice.talk = voice.speaking = true;
    voice.t = CHIP_STOP_SAMPLES;  // IP 0, PC 0, A sample
}

int chip_voice_lead_in(ChipVoice& voice, ChipOutput out) {
    return chip_voice_play(voice, out, CHIP_LEAD_IN_SAMPLES);
}

void chip_voice_parse(ChipVoice& v, const LpcFrame& frame, int fields, bool last) {
    const int energy = frame.energy & 15;
    v.energy_index = energy;
    bool speaking_frame = energy != SILENCE_ENERGY && energy != STOP_ENERGY;
    if (speaking_frame && fields >= 3) {
        v.pitch_index = frame.pitch & (v.fifo_chip ? 63 : 31);
        bool repeat = (frame.repeat & 1) != 0;
        int k_count = repeat ? 0 : v.pitch_index == 0 ? 4 : 10;
        k_count = std::min(k_count, fields - 3);
        for (int i = 0; i < k_count; i++) v.k_index[i] = frame.k[i + 1] & K_MAX[i + 1];
    }
    bool e0 = v.energy_index == 0, p0 = v.pitch_index == 0;
    bool olde = v.old_energy_zero, oldp = v.old_pitch_zero;
    v.inhibit = (!oldp && p0) || (oldp && !p0) || (olde && !e0) || (v.fifo_chip && oldp && e0);
    v.zero_all = false;
    // K5..K10 go to 0 only when this parse read a pitch field of 0: a frame cut in or
    // right after its energy field leaves them heading back to their targets.
    v.zero_upper = speaking_frame && fields >= 3 && p0;
    if (last || energy == STOP_ENERGY) v.talk = false;
}

int chip_voice_play(ChipVoice& v, ChipOutput out, int limit) {
    const ChipRawTables& tables = *v.tables;
    int played = 0;
    while (v.speaking && played < limit) {
        const ChipSlot slot = CHIP_SCHEDULE[static_cast<size_t>(v.t)];
        if (slot.param >= 0) update_slot(v, slot.param, slot.shift);

        int32_t e = v.old_pitch_zero ? ((v.noise & 1) ? -64 : 64)
                                     : tables.chirp[std::min(v.pitch_count, CHIP_CHIRP_ENTRIES - 1)];
        v.noise = CHIP_NOISE_AFTER_SAMPLE[v.noise];

        bool wrapped = false;
        int32_t wide = lattice(v, e, wrapped);
        v.energy_prev = v.energy;
        wrapped |= chip_outside15(wide);
        int32_t y = chip_wrap15(wide);
        if (out.y) *out.y++ = static_cast<int16_t>(y);
        if (out.dac) *out.dac++ = static_cast<int8_t>(chip_dac(y));
        if (out.marks) {
            out.marks->clipped += y < -CHIP_FULL_SCALE || y >= CHIP_FULL_SCALE;
            out.marks->wrapped += wrapped;
            out.marks->peak = std::max(out.marks->peak, std::abs(wide));
        }
        played++;

        if (v.t == CHIP_IP7_END) {
            v.old_energy_zero = v.energy_index == 0;
            v.old_pitch_zero = v.pitch_index == 0;
            v.speaking = v.talk;
            if (v.inhibit) v.pitch_zero = true;
        }
        v.t = v.t + 1 == CHIP_FRAME_SAMPLES ? 0 : v.t + 1;

        v.pitch_count++;
        if (v.pitch_count >= v.pitch || v.pitch_zero) v.pitch_count = 0;
        if (v.t == 0) break;  // the next sample parses
    }
    return played;
}
