// Reading a recording for the encoder: any file libsndfile reads (WAV, AIFF, FLAC, ...),
// any rate, channels and sample format, mixed to mono and resampled to 8000 samples/s.
#pragma once

#include <cstddef>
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

// The same from a file's bytes in memory.
bool read_speech_memory(const void* data, size_t size, std::vector<float>& samples, std::string& error);

// Mixes interleaved channels to mono and resamples from `rate` to 8000 samples/s.
bool speech_from_interleaved(const std::vector<float>& interleaved, int channels, int rate,
                             std::vector<float>& samples, std::string& error);

// Opens `path` for reading when it is a regular file, without waiting on a FIFO that has no
// writer. False with the reason ("Not a regular file", the system's) otherwise.
bool open_regular_file(const std::string& path, int* fd, std::string& reason);
