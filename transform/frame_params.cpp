// SPDX-License-Identifier: GPL-3.0-or-later
#include "transform/frame_params.h"

#include <cmath>
#include <cstring>

#include "synth/chip_tables.h"

namespace {

int k_entries(int i) { return K_MAX[i] + 1; }

// Starts at 1 because k[0] is unused.
bool same_k(const int32_t* a, const int32_t* b) {
    for (int i = 1; i <= 10; i++)
        if (a[i] != b[i]) return false;
    return true;
}

// Index in [first, last] of `table` nearest to `value` on a log scale (positive entries).
int nearest_log(const int32_t* table, int first, int last, double value) {
    // Written as a negation so that NaN is caught along with zero and negative values, which have
    // no usable logarithm.
    if (!(value > 0)) return first;  // the tables' entries past index 0 are all positive
    double target = std::log(value);
    int best = first;
    double best_distance = INFINITY;
    for (int i = first; i <= last; i++) {
        double d = std::fabs(std::log(static_cast<double>(table[i])) - target);
        // A tie keeps the lower index. Between entries 100 and 200 a value of 145 picks 200, since
        // the midpoint on this scale is about 141.
        if (d < best_distance) {
            best_distance = d;
            best = i;
        }
    }
    return best;
}

}  // namespace

int nearest_energy_index(double amplitude, ChipId chip) {
    // Leaving out 0 and 15 means the result can be neither silence nor a stop code.
    return nearest_log(chip_tables(chip).energy, 1, 14, amplitude);
}

int nearest_pitch_index(double period, ChipId chip) {
    // Index 0 would turn the frame unvoiced, so the search starts at 1.
    return nearest_log(chip_tables(chip).pitch, 1, chip_layout(chip).pitch_max, period);
}

int nearest_k_index(int i, double value, ChipId chip) {
    const int32_t* table = chip_tables(chip).k[i];
    int best = 0;
    double best_distance = INFINITY;
    for (int j = 0; j < k_entries(i); j++) {
        double d = std::fabs(table[j] - value);
        if (d < best_distance) {
            best_distance = d;
            best = j;
        }
    }
    return best;
}

std::vector<FrameParams> frames_resolve(const std::vector<LpcFrame>& frames, ChipId chip) {
    const ChipTables& tables = chip_tables(chip);
    std::vector<FrameParams> out;
    out.reserve(frames.size());
    // The decoder's k carried from frame to frame; a repeat at the very start holds zeros.
    int32_t held[11] = {};
    for (const LpcFrame& f : frames) {
        FrameParams p{};
        // A stop code (15) resolves to silence as well.
        bool speaking = f.energy >= 1 && f.energy <= 14;
        p.energy = speaking ? f.energy : 0;
        p.pitch = speaking ? f.pitch : 0;
        p.repeat = speaking ? f.repeat : 0;
        if (!speaking) {
            std::memset(held, 0, sizeof held);
        } else if (f.repeat == 0) {
            // A repeat skips this step, so even an unvoiced repeat after a voiced frame keeps
            // k5..k10.
            for (int i = 1; i <= 10; i++)
                held[i] = (i <= 4 || f.pitch != 0) ? tables.k[i][f.k[i]] : 0;
        }
        std::memcpy(p.k, held, sizeof held);
        out.push_back(p);
    }
    return out;
}

std::vector<LpcFrame> frames_emit(const std::vector<FrameParams>& params, ChipId chip) {
    const ChipTables& tables = chip_tables(chip);
    std::vector<LpcFrame> out;
    out.reserve(params.size());
    // Follows what a decoder holds after the frames written so far, by the same rules as
    // frames_resolve.
    int32_t held[11] = {};
    for (const FrameParams& p : params) {
        LpcFrame f{};
        if (p.energy <= 0) {
            std::memset(held, 0, sizeof held);
            out.push_back(f);
            continue;
        }
        f.energy = p.energy > 14 ? 14 : p.energy;
        f.pitch = p.pitch;
        // When the k differ, the frame falls through and is written in full with repeat left at 0.
        if (p.repeat != 0 && same_k(held, p.k)) {
            f.repeat = 1;
            out.push_back(f);
            continue;
        }
        int last = p.pitch != 0 ? 10 : 4;
        for (int i = 1; i <= 10; i++) {
            if (i <= last) {
                f.k[i] = nearest_k_index(i, p.k[i], chip);
                // Keeps the table's value, not the wanted one: if 100 was quantized to 96, a
                // following repeat that wants 100 is written in full.
                held[i] = tables.k[i][f.k[i]];
            } else {
                held[i] = 0;
            }
        }
        out.push_back(f);
    }
    return out;
}
