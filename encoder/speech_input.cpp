#include "encoder/speech_input.h"

#include <samplerate.h>
#include <sndfile.h>

bool speech_from_interleaved(const std::vector<float>& interleaved, int channels, int rate,
                             std::vector<float>& samples, std::string& error) {
    if (channels < 1 || rate < 1) {
        error = "no audio channels";
        return false;
    }
    size_t frames = interleaved.size() / static_cast<size_t>(channels);
    std::vector<float> mono(frames);
    for (size_t i = 0; i < frames; i++) {
        float sum = 0;
        for (int c = 0; c < channels; c++) sum += interleaved[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
        mono[i] = sum / static_cast<float>(channels);
    }
    if (rate == SPEECH_RATE) {
        samples = std::move(mono);
        return true;
    }
    double ratio = static_cast<double>(SPEECH_RATE) / rate;
    samples.assign(static_cast<size_t>(static_cast<double>(frames) * ratio) + 16, 0.0f);
    if (frames == 0) {
        samples.clear();
        return true;
    }
    SRC_DATA data{};
    data.data_in = mono.data();
    data.input_frames = static_cast<long>(frames);
    data.data_out = samples.data();
    data.output_frames = static_cast<long>(samples.size());
    data.src_ratio = ratio;
    int result = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1);
    if (result != 0) {
        error = std::string("resampling failed: ") + src_strerror(result);
        return false;
    }
    samples.resize(static_cast<size_t>(data.output_frames_gen));
    return true;
}

bool read_speech(const std::string& path, std::vector<float>& samples, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = sf_strerror(nullptr);
        return false;
    }
    if (info.channels < 1 || info.samplerate < 1 || info.frames < 0) {
        sf_close(file);
        error = "not an audio file";
        return false;
    }
    // At most an hour: far more than a chain can hold, and bounded memory for any header.
    const sf_count_t limit = sf_count_t{3600} * info.samplerate;
    sf_count_t frames = info.frames < limit ? info.frames : limit;
    std::vector<float> interleaved(static_cast<size_t>(frames) * static_cast<size_t>(info.channels));
    sf_count_t got = sf_readf_float(file, interleaved.data(), frames);
    sf_close(file);
    if (got < 0) got = 0;
    interleaved.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
    return speech_from_interleaved(interleaved, info.channels, info.samplerate, samples, error);
}
