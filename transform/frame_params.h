// SPDX-License-Identifier: GPL-3.0-or-later
// Frames as the decoder hears them, for transforms that work on parameters rather than on
// bits: a repeated frame is resolved to the k values it keeps, and a transformed frame is
// written back as a repeat only where the decoder would then hold the same values.
#pragma once

#include <cstdint>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"

struct FrameParams {
    int32_t energy;  // index 0..14: 0 is silence
    int32_t pitch;   // index 0..63: 0 is unvoiced
    int32_t repeat;  // 1: the frame stands as a repeat where the decoder's k allow it
    int32_t k[11];   // the decoder's k targets after the frame, in 1/512 (k[0] unused)
};

// Silence, unvoiced or voiced: frames of different kinds are never blended.
enum class FrameKind { Silence, Unvoiced, Voiced };
inline FrameKind frame_kind(const FrameParams& p) {
    return p.energy == 0 ? FrameKind::Silence : (p.pitch == 0 ? FrameKind::Unvoiced : FrameKind::Voiced);
}

// Resolves every frame's k to what the decoder holds after it (a repeat keeps the frame
// before it; silence clears; an unvoiced frame clears k5..k10).
std::vector<FrameParams> frames_resolve(const std::vector<LpcFrame>& frames, ChipId chip);

// Back to chain frames, k quantized to the nearest table entry. A frame marked repeat is
// written as one when the decoder's k then equal the wanted k exactly.
// frames_emit(frames_resolve(f)) == f for any frames f of a parsed chain.
std::vector<LpcFrame> frames_emit(const std::vector<FrameParams>& params, ChipId chip);

// Nearest indices in the chip's tables. Energy and pitch are compared on a logarithmic
// scale, k by value.
int nearest_energy_index(double amplitude, ChipId chip);  // 1..14
// 1..pitch_max of the chip: periods past the table's ends take its shortest or longest.
int nearest_pitch_index(double period, ChipId chip);
int nearest_k_index(int i, double value, ChipId chip);  // 0..K_MAX[i]
