// A recording to compare a chain with: any file libsndfile reads, mixed to mono, at its
// own sample rate.
#pragma once

#include <string>
#include <vector>

struct Recording {
    int rate = 0;
    std::vector<float> samples;  // mono, full scale +-1
};

// Reads `path`; on failure returns false and puts the library's reason in `reason`.
bool read_recording(const std::string& path, Recording& out, std::string& reason);
