// Reading a recording for the encoder: any file libsndfile reads (WAV, AIFF, FLAC, ...),
// any rate, channels and sample format, mixed to mono and resampled to 8000 samples/s.
#pragma once

#include <string>
#include <vector>

inline constexpr int SPEECH_RATE = 8000;

// Samples in -1..1 at 8000 samples/s. On failure returns false with a one-line reason.
bool read_speech(const std::string& path, std::vector<float>& samples, std::string& error);

// The same from a file's bytes in memory.
bool read_speech_memory(const void* data, size_t size, std::vector<float>& samples, std::string& error);

// Mixes interleaved channels to mono and resamples from `rate` to 8000 samples/s.
bool speech_from_interleaved(const std::vector<float>& interleaved, int channels, int rate,
                             std::vector<float>& samples, std::string& error);
