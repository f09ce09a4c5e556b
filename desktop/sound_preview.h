// Listening to a piece of sound once, through the program's wave output: one buffer on a
// device of its own, opened at the sound's rate. Starting another sound, or destroying the
// preview, stops the one that plays.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/wave_out.h"

class SoundPreview final {
  public:
    SoundPreview() = default;
    ~SoundPreview();
    SoundPreview(const SoundPreview&) = delete;
    SoundPreview& operator=(const SoundPreview&) = delete;

    // Plays 8-bit unsigned mono `samples` at `rate` (4000..48000). False with the device's
    // reason when it cannot open.
    bool play(std::vector<uint8_t> samples, int rate, std::string& error);
    void stop();

  private:
    HWAVEOUT m_device = nullptr;
    WAVEHDR m_header{};
    std::vector<uint8_t> m_samples;
};
