// SPDX-License-Identifier: GPL-3.0-or-later
// Pitch and voicing from the normalized cross-correlation of low-passed speech.
#pragma once

#include <vector>

struct PitchEstimate {
    double period;       // samples at 8000 samples/s of the best lag (0 when none was found)
    double periodicity;  // its normalized correlation, -1..1
    // The periodicity as evidence of a voice: the correlation once the low band's own
    // resonance is predicted away, where that is the lower (noise through a formant
    // correlates at the formant's period; a voice stays periodic whitened), -1..1.
    double voicing = 0;
    // The frame's own best lag, before the track smoothed it (0 when none was found).
    double lag = 0;
};

// One estimate per 200-sample frame; frame i looks at the 400 samples around
// i * 200 + offset. The periods are those of the smoothest track (smooth_pitch_track).
std::vector<PitchEstimate> track_pitch(const std::vector<float>& samples, int frames, int offset);

// A period a frame might have, and how well it fits (its correlation, plus a little for
// the period the octave guard chose).
struct PitchCandidate {
    double period;
    double score;
};

// The track through the frames' candidates that best balances fit against jumps (dynamic
// programming: a jump costs in proportion to its size in octaves, so an octave error or a
// single frame off the track costs more than it gains). A frame without candidates breaks
// the track. Returns a period per frame, 0 where there were no candidates.
std::vector<double> smooth_pitch_track(const std::vector<std::vector<PitchCandidate>>& candidates);

// Shortest and longest periods looked for: the chip's pitch periods are 16..160 samples and
// a pitch value P repeats every P + 1 samples.
inline constexpr int MIN_LAG = 17;
inline constexpr int MAX_LAG = 161;
