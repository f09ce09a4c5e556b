// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/encode_job.h"

#include <system_error>
#include <utility>

#include "recording/speech_input.h"
#include "recording/target_intelligibility.h"

// Turns a recording, given as a path, samples or a function, into frames, normally on a worker
// thread. Each constructor wraps its input in a body that calls run(), and start() launches it.
// run() reads, encodes and measures, then sets m_done last, so the owner may read the plain result
// fields only after done() returns true.
EncodeJob::EncodeJob(std::string path, EncoderOptions options) : m_options(options) {
    start([this, p = std::move(path)] {
        run([&p](std::vector<float>& speech, std::string& error) { return read_speech(p, speech, error); });
    });
}

EncodeJob::EncodeJob(std::vector<float> samples, int rate, EncoderOptions options) : m_options(options) {
    start([this, s = std::move(samples), rate] {
        run([&s, rate](std::vector<float>& speech, std::string& error) {
            return speech_from_interleaved(s, 1, rate, speech, error);
        });
    });
}

EncodeJob::EncodeJob(Source source, EncoderOptions options) : m_options(options) {
    start([this, source = std::move(source)] { run(source); });
}

void EncodeJob::start(std::function<void()> body) {
    // A system out of threads slows the window down for the encoding; it loses nothing.
    try {
        // The thread gets a copy of `body`, so the catch below still has a whole one to call.
        m_thread = std::thread(body);
    } catch (const std::system_error&) {
        body();
    }
}

// Nothing cancels a job: destroying one in mid-encoding blocks until run() returns, because the
// thread writes to this object's members.
EncodeJob::~EncodeJob() {
    if (m_thread.joinable()) m_thread.join();
}

void EncodeJob::run(const Source& source) {
    bool read = source(m_speech, m_error);
    if (read && m_speech.empty()) {
        m_error = "the recording holds no sound";
        read = false;
    }
    if (read) {
        m_frames = encode_speech(m_speech, m_options, &m_stats, [this](double done) { m_progress = done; });
        m_intelligibility =
            target_intelligibility(m_speech, m_frames, m_options.target, m_options.chip, m_stats.trimmed_front);
        m_ok = true;
    }
    m_progress = 1.0;
    // Must stay the last write: the release pairs with the acquire in done(), which makes the
    // results stored above visible to the reader.
    m_done.store(true, std::memory_order_release);
}
