// SPDX-License-Identifier: GPL-3.0-or-later
// A recording to compare a chain with: any file libsndfile reads, mixed to mono (clipped to
// full scale), at its own sample rate.
#pragma once

#include <string>
#include <vector>

struct Recording {
    int rate = 0;
    std::vector<float> samples;  // mono, full scale +-1
};

// Reads `path` as the encoder reads a recording: a regular file only, never waited on, and
// refused from its header (else once the limit is passed) when it lasts longer than a
// chain can (65,536 frames, 27.3 min), so what is kept stays bounded. On failure returns
// false with a one-line reason in `reason` and leaves `out` as it was.
bool read_recording(const std::string& path, Recording& out, std::string& reason);
