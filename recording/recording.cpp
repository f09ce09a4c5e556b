// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/recording.h"

#include "recording/speech_input.h"

bool read_recording(const std::string& path, Recording& out, std::string& reason) {
    // Filled apart from `out`, which is assigned only once the whole file has been read: a failure
    // halfway leaves the caller's recording untouched.
    Recording read;
    MonoBlocks sink;
    sink.start = [&](int rate, int64_t frames, std::string&) {
        read.rate = rate;
        // `frames` is -1 for an unknown length; the vector then grows block by block.
        if (frames > 0) read.samples.reserve(static_cast<size_t>(frames));
        return true;
    };
    sink.take = [&](const float* mono, size_t count, std::string&) {
        read.samples.insert(read.samples.end(), mono, mono + count);
        return true;
    };
    if (!read_mono_blocks(path, sink, reason)) return false;
    out = std::move(read);
    return true;
}
