// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/chip_guess.h"

#include <cstdlib>

#include "chain/bit_io.h"
#include "formats/frame_stream.h"

namespace {

// A reading is a voice's when its pitch moves less than this; one that moves more than
// ROUGH, and RATIO times more than the other's, is not.
constexpr double SMOOTH = 0.1;
constexpr double ROUGH = 0.15;
constexpr double RATIO = 2.5;
constexpr int STEPS_MIN = 4;

ChipId chip_of_width(int bits) {
    if (bits == chip_layout(ChipId::tms5220).pitch_bits) return ChipId::tms5220;
    for (ChipId c : CHIP_ORDER)
        if (chip_layout(c).pitch_bits == bits) return c;
    return ChipId::tms5220;
}

}  // namespace

double pitch_roughness(const std::vector<uint8_t>& bytes, ChipId chip) {
    BitReader reader(bytes.data(), static_cast<int64_t>(bytes.size()));
    const double width = 1 << chip_layout(chip).pitch_bits;
    double sum = 0;
    int steps = 0;
    int previous = 0;  // the last speaking frame's pitch; 0 after silence or unvoiced
    for (int frames = 0; frames < CHAIN_CAPACITY; frames++) {
        if (reader.bit() >= static_cast<int64_t>(bytes.size()) * 8) break;
        const LpcFrame f = reader.read_frame(chip);
        if (f.energy == STOP_ENERGY) break;
        const int pitch = f.energy == 0 ? 0 : f.pitch;
        if (pitch != 0 && previous != 0) {
            sum += std::abs(pitch - previous) / width;
            steps++;
        }
        previous = pitch;
    }
    return steps < STEPS_MIN ? -1 : sum / steps;
}

ChipGuess chain_chip_guess(const std::vector<uint8_t>& bytes, ChipId now) {
    const int bits = chip_layout(now).pitch_bits == 6 ? 5 : 6;
    const ChipId other = chip_of_width(bits);
    if (bytes.empty()) return {now, false};
    const bool now_clean = chain_ends_cleanly(bytes, now), other_clean = chain_ends_cleanly(bytes, other);
    if (!other_clean) return {now, false};
    if (!now_clean) return {other, false};
    const double here = pitch_roughness(bytes, now), there = pitch_roughness(bytes, other);
    // A reading that moves like a voice over several steps, where the other one jumps
    // about or hardly has a voiced step (fields at random seldom line up so): the voice's.
    if (there < 0 || there >= SMOOTH) return {now, true};
    const bool voice_there = here < 0 || (here > ROUGH && here > RATIO * there);
    return {voice_there ? other : now, true};
}
