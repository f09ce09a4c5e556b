#include "desktop/encode_job.h"

#include <utility>

#include "encoder/speech_input.h"

EncodeJob::EncodeJob(std::string path, EncoderOptions options) : m_options(options) {
    m_thread = std::thread([this, p = std::move(path)]() mutable { run(std::move(p), {}, 0); });
}

EncodeJob::EncodeJob(std::vector<float> samples, int rate, EncoderOptions options) : m_options(options) {
    m_thread = std::thread([this, s = std::move(samples), rate]() mutable { run({}, std::move(s), rate); });
}

EncodeJob::~EncodeJob() {
    if (m_thread.joinable()) m_thread.join();
}

void EncodeJob::run(std::string path, std::vector<float> samples, int rate) {
    bool read = path.empty() ? speech_from_interleaved(samples, 1, rate, m_speech, m_error)
                             : read_speech(path, m_speech, m_error);
    if (read && m_speech.empty()) {
        m_error = "the recording holds no sound";
        read = false;
    }
    if (read) {
        m_frames = encode_speech(m_speech, m_options, nullptr, [this](double done) { m_progress = done; });
        m_ok = true;
    }
    m_progress = 1.0;
    m_done.store(true, std::memory_order_release);
}
