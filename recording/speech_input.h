// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a recording for the encoder: any file libsndfile reads (WAV, AIFF, FLAC, ...),
// any rate, channels and sample format, mixed to mono and resampled to 8000 samples/s.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr int SPEECH_RATE = 8000;
// A chain holds at most 65,536 frames of 200 samples at 8000 samples/s (27.3 minutes): a
// recording longer than that is refused from its header, before any of it is read, and
// one whose header says less but runs on is refused once the limit is passed. Memory
// stays bounded by what can be kept.
inline constexpr int SPEECH_FRAMES_MAX = 65536;
inline constexpr size_t SPEECH_SAMPLES_MAX = size_t{SPEECH_FRAMES_MAX} * 200;

// Samples in -1..1 at 8000 samples/s. On failure returns false with a one-line reason.
// Only a regular file is read (a FIFO or a device is refused, never waited on); "-" is
// standard input, read no further than the limit.
bool read_speech(const std::string& path, std::vector<float>& samples, std::string& error);

// A sound file read as read_speech reads it (the same files, rates and limit, refused with
// the same reasons), but at its own rate: `start` learns the rate and the length the header
// announces (-1 when it has none) before any block is read, then `take` gets the samples
// mixed to mono, a block at a time. Either may refuse with a reason in `error`.
struct MonoBlocks {
    std::function<bool(int rate, int64_t frames, std::string& error)> start;
    std::function<bool(const float* mono, size_t count, std::string& error)> take;
};
bool read_mono_blocks(const std::string& path, const MonoBlocks& sink, std::string& error);

// The same from a file's bytes in memory.
bool read_speech_memory(const void* data, size_t size, std::vector<float>& samples, std::string& error);

// Mixes interleaved channels to mono and resamples from `rate` to 8000 samples/s.
bool speech_from_interleaved(const std::vector<float>& interleaved, int channels, int rate,
                             std::vector<float>& samples, std::string& error);

// Opens `path` for reading when it is a regular file, without waiting on a FIFO that has no
// writer. False with the reason ("Not a regular file", the system's) otherwise.
bool open_regular_file(const std::string& path, int* fd, std::string& reason);
