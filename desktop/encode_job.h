// SPDX-License-Identifier: GPL-3.0-or-later
// Encoding a recording (or a text's speech) on a thread of its own, with its progress for a
// bar. The window thread starts it, reads progress() now and then and, once done(), takes
// the result.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "chain/chain_format.h"
#include "encoder/speech_encoder.h"

class EncodeJob final {
  public:
    // Reads and encodes the file at `path`.
    EncodeJob(std::string path, EncoderOptions options);
    // Encodes `samples` taken at `rate` samples/s (mono, -1..1).
    EncodeJob(std::vector<float> samples, int rate, EncoderOptions options);
    // Encodes what `source` makes on the job's thread: samples at 8000 samples/s (-1..1), or
    // false with the reason.
    using Source = std::function<bool(std::vector<float>& speech, std::string& error)>;
    EncodeJob(Source source, EncoderOptions options);
    ~EncodeJob();  // waits for the thread
    EncodeJob(const EncodeJob&) = delete;
    EncodeJob& operator=(const EncodeJob&) = delete;

    double progress() const { return m_progress.load(); }
    bool done() const { return m_done.load(std::memory_order_acquire); }
    // Once done: whether it succeeded, the frames, the reason of a failure, the samples at
    // 8000 samples/s the encoder read.
    bool ok() const { return m_ok; }
    const std::vector<LpcFrame>& frames() const { return m_frames; }
    const std::string& error() const { return m_error; }
    const EncodeStats& stats() const { return m_stats; }
    std::vector<float>& speech() { return m_speech; }
    // The chain's estimated intelligibility as its target plays it (target_intelligibility),
    // below 0 when the speech is too short to be measured.
    double intelligibility() const { return m_intelligibility; }

  private:
    void run(const Source& source);
    // Runs `body` on the job's thread, or at once on the caller's when no thread can start.
    void start(std::function<void()> body);

    EncoderOptions m_options;
    std::atomic<double> m_progress{0};
    std::atomic<bool> m_done{false};
    bool m_ok = false;
    std::vector<LpcFrame> m_frames;
    std::string m_error;
    EncodeStats m_stats;
    std::vector<float> m_speech;
    double m_intelligibility = -1;
    std::thread m_thread;
};
