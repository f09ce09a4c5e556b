// Pitch and voicing from the normalized cross-correlation of low-passed speech.
#pragma once

#include <vector>

struct PitchEstimate {
    double period;       // samples at 8000 samples/s of the best lag (0 when none was found)
    double periodicity;  // its normalized correlation, -1..1
};

// One estimate per 200-sample frame; frame i looks at the 400 samples around
// i * 200 + offset.
std::vector<PitchEstimate> track_pitch(const std::vector<float>& samples, int frames, int offset);

// Shortest and longest periods looked for: the chip's pitch periods are 16..160 samples and
// a pitch value P repeats every P + 1 samples.
inline constexpr int MIN_LAG = 17;
inline constexpr int MAX_LAG = 161;
