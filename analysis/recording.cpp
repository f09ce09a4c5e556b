/*
 * Reads a sound file through libsndfile in blocks of 4096 frames and averages each frame's
 * channels into one float sample; a file that does not open, or has no channels or rate, is
 * refused before `out` is touched.
 */
#include "analysis/recording.h"

#include <sndfile.h>

bool read_recording(const std::string& path, Recording& out, std::string& reason) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        reason = sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1) {
        sf_close(file);
        reason = "no sound in the file";
        return false;
    }
    out.rate = info.samplerate;
    out.samples.clear();
    std::vector<float> block(static_cast<size_t>(4096) * static_cast<size_t>(info.channels));
    for (;;) {
        sf_count_t frames = sf_readf_float(file, block.data(), 4096);
        if (frames <= 0) break;
        for (sf_count_t f = 0; f < frames; f++) {
            float sum = 0.0f;
            for (int c = 0; c < info.channels; c++) sum += block[static_cast<size_t>(f * info.channels + c)];
            // The mean is no louder than the loudest channel: 0.5 and -0.25 give 0.125.
            out.samples.push_back(sum / static_cast<float>(info.channels));
        }
    }
    sf_close(file);
    return true;
}
