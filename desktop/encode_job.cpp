// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/encode_job.h"

#include <utility>

#include "recording/speech_input.h"

EncodeJob::EncodeJob(std::string path, EncoderOptions options) : m_options(options) {
    m_thread = std::thread([this, p = std::move(path)] {
        run([&p](std::vector<float>& speech, std::string& error) { return read_speech(p, speech, error); });
    });
}

EncodeJob::EncodeJob(std::vector<float> samples, int rate, EncoderOptions options) : m_options(options) {
    m_thread = std::thread([this, s = std::move(samples), rate] {
        run([&s, rate](std::vector<float>& speech, std::string& error) {
            return speech_from_interleaved(s, 1, rate, speech, error);
        });
    });
}

EncodeJob::EncodeJob(Source source, EncoderOptions options) : m_options(options) {
    m_thread = std::thread([this, source = std::move(source)] { run(source); });
}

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
        m_ok = true;
    }
    m_progress = 1.0;
    m_done.store(true, std::memory_order_release);
}
