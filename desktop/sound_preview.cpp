/*
 * Plays one buffer of samples on a wave device opened for that sound alone. play() calls stop()
 * before it replaces m_samples, because the prepared header points into that vector while the
 * sound runs. An empty sound therefore just silences the previous one.
 */
#include "desktop/sound_preview.h"

SoundPreview::~SoundPreview() { stop(); }

void SoundPreview::stop() {
    if (m_device == nullptr) return;
    // Reset comes first: a header still queued cannot be unprepared, nor its device closed.
    waveOutReset(m_device);
    waveOutUnprepareHeader(m_device, &m_header, sizeof m_header);
    waveOutClose(m_device);
    m_device = nullptr;
    m_header = WAVEHDR{};
}

bool SoundPreview::play(std::vector<uint8_t> samples, int rate, std::string& error) {
    stop();
    if (samples.empty()) return true;
    m_samples = std::move(samples);
    WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, static_cast<DWORD>(rate), static_cast<DWORD>(rate), 1, 8, 0};
    MMRESULT result = waveOutOpen(&m_device, WAVE_MAPPER, &format, 0, 0, CALLBACK_FUNCTION);
    if (result != MMSYSERR_NOERROR) {
        m_device = nullptr;
        const char* reason = wave_out_open_error();
        error = reason != nullptr && *reason != '\0' ? reason : "the sound device cannot open";
        return false;
    }
    m_header.lpData = reinterpret_cast<char*>(m_samples.data());
    m_header.dwBufferLength = static_cast<DWORD>(m_samples.size());
    waveOutPrepareHeader(m_device, &m_header, sizeof m_header);
    waveOutWrite(m_device, &m_header, sizeof m_header);
    return true;
}
