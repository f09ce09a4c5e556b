/*
 * Turns a recording, from a path or from bytes in memory, into mono samples in -1..1 at
 * SPEECH_RATE. Both readers open a libsndfile handle, by path or through callbacks over a cursor
 * in the buffer, and pass it to one shared routine that checks the header, gathers interleaved
 * floats piece by piece and closes the handle. The result goes through the public interleaved
 * converter, which mixes first and resamples second, so the resampler handles a single channel.
 * Failures come back as false with a reason in `error`.
 */
#include "encoder/speech_input.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <soxr.h>
#include <sndfile.h>

bool speech_from_interleaved(const std::vector<float>& interleaved, int channels, int rate,
                             std::vector<float>& samples, std::string& error) {
    // Both values are divisors below, so zero must be turned away first.
    if (channels < 1 || rate < 1) {
        error = "no audio channels";
        return false;
    }
    // Integer division drops an incomplete last frame: 7 stereo values give 3 frames.
    size_t frames = interleaved.size() / static_cast<size_t>(channels);
    std::vector<float> mono(frames);
    for (size_t i = 0; i < frames; i++) {
        float sum = 0;
        for (int c = 0; c < channels; c++) {
            float s = interleaved[i * static_cast<size_t>(channels) + static_cast<size_t>(c)];
            // Floating-point files may hold anything: beyond full scale is clipped, and
            // what is not a number is silence.
            sum += std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
        }
        // Dividing by the channel count keeps the mix within -1..1: stereo 1.5 and -0.5 is clipped
        // to 1.0 and -0.5 and gives 0.25. A channel silenced for not being a number still counts
        // in the divisor.
        mono[i] = sum / static_cast<float>(channels);
    }
    if (rate == SPEECH_RATE) {
        samples = std::move(mono);
        return true;
    }
    const double ratio = static_cast<double>(SPEECH_RATE) / rate;
    // The 16 extra samples leave room for rounding in the resampler's output length: 16000 frames
    // at 16000 samples/s reserve 8016. The surplus is cut off once `done` is known.
    samples.assign(static_cast<size_t>(static_cast<double>(frames) * ratio) + 16, 0.0f);
    if (frames == 0) {
        samples.clear();
        return true;
    }
    // High quality (band-limited to 95 % of the new Nyquist frequency, 100 dB stop band).
    size_t done = 0;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    soxr_error_t failed = soxr_oneshot(rate, SPEECH_RATE, 1, mono.data(), frames, nullptr, samples.data(),
                                       samples.size(), &done, &io, &quality, nullptr);
    if (failed != nullptr) {
        error = std::string("resampling failed: ") + failed;
        return false;
    }
    samples.resize(done);
    // The resampler's ringing can overshoot full scale a little: clipped like the input.
    for (float& s : samples) s = std::clamp(s, -1.0f, 1.0f);
    return true;
}

namespace {

struct Memory {
    const unsigned char* data;
    sf_count_t size, at;
};

sf_count_t memory_length(void* m) { return static_cast<Memory*>(m)->size; }
// Moves the cursor only when the target lies in 0..size; otherwise it returns -1 and `at` stays
// put. With size 100, SEEK_END and -10 lead to 90, and the end itself (100) is allowed.
sf_count_t memory_seek(sf_count_t offset, int whence, void* m) {
    Memory& mem = *static_cast<Memory*>(m);
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? mem.at + offset : mem.size + offset;
    if (to < 0 || to > mem.size) return -1;
    return mem.at = to;
}
sf_count_t memory_read(void* out, sf_count_t count, void* m) {
    Memory& mem = *static_cast<Memory*>(m);
    // Cut to what is left, so a read across the end is short and the next one returns 0.
    sf_count_t n = std::min(count, mem.size - mem.at);
    if (n <= 0) return 0;
    std::memcpy(out, mem.data + mem.at, static_cast<size_t>(n));
    mem.at += n;
    return n;
}
sf_count_t memory_write(const void*, sf_count_t, void*) { return 0; }
sf_count_t memory_tell(void* m) { return static_cast<Memory*>(m)->at; }

// Takes over `file`: every path closes it, so callers must not use or close it afterwards.
bool read_open(SNDFILE* file, SF_INFO& info, std::vector<float>& samples, std::string& error) {
    if (info.channels < 1 || info.channels > 64 || info.frames < 0) {
        sf_close(file);
        error = "not an audio file";
        return false;
    }
    if (info.samplerate < 1000 || info.samplerate > 768000) {
        sf_close(file);
        error = "sample rate " + std::to_string(info.samplerate) + " is not supported";
        return false;
    }
    // Read in pieces, whatever the header claims, up to an hour: far more than a chain holds.
    const sf_count_t limit = sf_count_t{3600} * info.samplerate;
    const sf_count_t piece = 16384;
    std::vector<float> interleaved;
    sf_count_t total = 0;
    while (total < limit) {
        size_t at = interleaved.size();
        interleaved.resize(at + static_cast<size_t>(piece) * static_cast<size_t>(info.channels));
        sf_count_t got = sf_readf_float(file, interleaved.data() + at, piece);
        // An error count is taken as the end of the data, and what was read before it is kept.
        if (got < 0) got = 0;
        // Shrinks the buffer to the frames really delivered, so no zero padding from the resize
        // above reaches the mix.
        interleaved.resize(at + static_cast<size_t>(got) * static_cast<size_t>(info.channels));
        total += got;
        if (got < piece) break;
    }
    sf_close(file);
    return speech_from_interleaved(interleaved, info.channels, info.samplerate, samples, error);
}

}  // namespace

bool read_speech(const std::string& path, std::vector<float>& samples, std::string& error) {
    // libsndfile expects the format field to be zero when opening for reading, hence the cleared
    // struct.
    SF_INFO info{};
    SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
    if (file == nullptr) {
        error = sf_strerror(nullptr);
        return false;
    }
    return read_open(file, info, samples, error);
}

bool read_speech_memory(const void* data, size_t size, std::vector<float>& samples, std::string& error) {
    // The callbacks keep a pointer to this local; that holds because read_open closes the file
    // before this function returns.
    Memory memory{static_cast<const unsigned char*>(data), static_cast<sf_count_t>(size), 0};
    SF_VIRTUAL_IO io{memory_length, memory_seek, memory_read, memory_write, memory_tell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (file == nullptr) {
        error = sf_strerror(nullptr);
        return false;
    }
    return read_open(file, info, samples, error);
}
