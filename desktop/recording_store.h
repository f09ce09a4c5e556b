// SPDX-License-Identifier: GPL-3.0-or-later
// The recording the document was last made from (an imported file or a take from the
// microphone), kept for comparing it with the chain's sound: its samples at 8000 samples/s
// (-1..1, full scale the synthesizer's clip level), as the encoder read them. Window thread.
#pragma once

#include <string>
#include <vector>

struct KeptRecording {
    bool present = false;
    // The file it was read from; for a take from the microphone a 16-bit WAV file in a
    // temporary folder that goes when the program ends.
    std::string path;
    std::vector<float> samples;  // 8000 samples/s
};

// What is kept (present is false before any import).
const KeptRecording& kept_recording();
void keep_recording(std::string path, std::vector<float> samples);
void forget_recording();
