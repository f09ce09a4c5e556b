// SPDX-License-Identifier: GPL-3.0-or-later
#include "recording/speech_input.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <soxr.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Beyond full scale is clipped, and what is not a number is silence: floating-point files
// may hold anything.
float clipped(float s) { return std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f; }

// Each channel is clipped before the average, so the mean stays within full scale: a stereo frame
// of 1.5 and 0 counts as 1 and 0 and gives 0.5, not 0.75. `channels` must be at least 1, as it is
// the divisor.
void mix_to_mono(const float* interleaved, size_t frames, int channels, float* mono) {
    for (size_t i = 0; i < frames; i++) {
        float sum = 0;
        for (int c = 0; c < channels; c++) sum += clipped(interleaved[i * static_cast<size_t>(channels) + static_cast<size_t>(c)]);
        mono[i] = sum / static_cast<float>(channels);
    }
}

std::string too_long(double seconds) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "the recording lasts %.1f s (%.1f min); a chain holds at most %d frames (%.1f s)", seconds,
                  seconds / 60.0, SPEECH_FRAMES_MAX, SPEECH_SAMPLES_MAX / static_cast<double>(SPEECH_RATE));
    return text;
}

// Lets a unique_ptr own the soxr handle, so that each early return frees it.
struct SoxrFree {
    void operator()(soxr_t s) const { soxr_delete(s); }
};
using Resampler = std::unique_ptr<std::remove_pointer_t<soxr_t>, SoxrFree>;

// High quality (band-limited to 95 % of the new Nyquist frequency, 100 dB stop band).
Resampler make_resampler(int rate, std::string& error) {
    soxr_error_t failed = nullptr;
    soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
    soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
    Resampler r(soxr_create(rate, SPEECH_RATE, 1, &failed, &io, &quality, nullptr));
    if (failed != nullptr) {
        error = std::string("resampling failed: ") + failed;
        // A null result stands for failure, so callers need to test only the pointer.
        r.reset();
    }
    return r;
}

// Feeds `count` mono samples (none, with `mono` null, to flush) and appends what comes out.
bool resample(soxr_t r, const float* mono, size_t count, std::vector<float>& out, std::string& error) {
    float piece[4096];
    size_t used_total = 0;
    for (;;) {
        size_t used = 0, done = 0;
        // One call may take only part of the input and gives at most 4096 samples, so the next
        // call starts after what was used.
        soxr_error_t failed = soxr_process(r, mono == nullptr ? nullptr : mono + used_total, count - used_total,
                                           &used, piece, sizeof piece / sizeof piece[0], &done);
        if (failed != nullptr) {
            error = std::string("resampling failed: ") + failed;
            return false;
        }
        used_total += used;
        // The resampler's ringing can overshoot full scale a little: clipped like the input.
        for (size_t i = 0; i < done; i++) out.push_back(std::clamp(piece[i], -1.0f, 1.0f));
        // Input used up is not enough to stop: a full `piece` may leave more output waiting inside
        // the resampler. When flushing, `count` is 0 and the loop runs until a call gives nothing.
        if (done == 0 && used_total >= count) return true;
    }
}

// Reads `file` in blocks mixed to mono, at its own rate, into `sink`.
bool read_open(SNDFILE* file, const SF_INFO& info, const MonoBlocks& sink, std::string& error) {
    // Takes ownership of `file`: it is closed on every return from here on, so callers must not
    // close it themselves.
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> closer(file, sf_close);
    // The channel bound also limits the block buffer below: 64 channels of 16384 frames make
    // 1,048,576 floats.
    if (info.channels < 1 || info.channels > 64 || info.frames < 0) {
        error = "not an audio file";
        return false;
    }
    if (info.samplerate < 1000 || info.samplerate > 768000) {
        error = "sample rate " + std::to_string(info.samplerate) + " is not supported";
        return false;
    }
    // What the header announces is refused before any of it is read when it cannot fit.
    const double rate = info.samplerate;
    // The limit counts samples at SPEECH_RATE; here it becomes frames at the file's own rate,
    // rounded up. A file at twice SPEECH_RATE may hold twice as many frames.
    const sf_count_t input_max = static_cast<sf_count_t>(std::ceil(SPEECH_SAMPLES_MAX * rate / SPEECH_RATE));
    // A stream's header may not know its length (SF_COUNT_MAX): then only the blocks tell.
    const bool known = info.frames != SF_COUNT_MAX;
    if (known && info.frames > input_max) {
        error = too_long(static_cast<double>(info.frames) / rate);
        return false;
    }
    // `start` may be left empty, `take` may not. A length of -1 tells the sink that the header
    // does not know it.
    if (sink.start && !sink.start(info.samplerate, known ? static_cast<int64_t>(info.frames) : -1, error)) return false;

    // Read in blocks, whatever the header claims: what is kept never passes the limit.
    constexpr sf_count_t BLOCK = 16384;
    std::vector<float> interleaved(static_cast<size_t>(BLOCK) * static_cast<size_t>(info.channels));
    std::vector<float> mono(static_cast<size_t>(BLOCK));
    sf_count_t read = 0;
    for (;;) {
        sf_count_t got = sf_readf_float(file, interleaved.data(), BLOCK);
        if (got <= 0) break;
        read += got;
        // Tested before the block is handed on, so the sink never receives frames past the limit.
        // The rest of the file is unread, hence "or more".
        if (read > input_max) {
            error = too_long(static_cast<double>(read) / rate) + " or more";
            return false;
        }
        mix_to_mono(interleaved.data(), static_cast<size_t>(got), info.channels, mono.data());
        if (!sink.take(mono.data(), static_cast<size_t>(got), error)) return false;
        // A short block is the last one, so no further read is made.
        if (got < BLOCK) break;
    }
    return true;
}

// Resampled to 8000 samples/s as the blocks come.
bool read_open(SNDFILE* file, const SF_INFO& info, std::vector<float>& samples, std::string& error) {
    Resampler resampler;
    std::vector<float> out;
    bool any = false;
    MonoBlocks sink;
    sink.start = [&](int rate, int64_t frames, std::string& why) {
        // The resampler stays null when the file is already at SPEECH_RATE; `take` then copies its
        // blocks unchanged.
        if (rate != SPEECH_RATE && !(resampler = make_resampler(rate, why))) return false;
        // The header's length, when it holds one, sizes the output once.
        if (frames > 0) out.reserve(static_cast<size_t>(static_cast<double>(frames) * SPEECH_RATE / rate) + 64);
        return true;
    };
    sink.take = [&](const float* mono, size_t count, std::string& why) {
        // Remembers that the resampler was fed, since only then is there a tail to flush.
        any = true;
        if (resampler) return resample(resampler.get(), mono, count, out, why);
        out.insert(out.end(), mono, mono + count);
        return true;
    };
    if (!read_open(file, info, sink, error)) return false;
    // The resampler holds back its last samples until it is told that the input has ended; without
    // this call the end of the recording would be missing.
    if (resampler && any && !resample(resampler.get(), nullptr, 0, out, error)) return false;
    // The input limit was rounded up and resampling may round too, so a recording of just the
    // greatest length can come out slightly long.
    if (out.size() > SPEECH_SAMPLES_MAX) out.resize(SPEECH_SAMPLES_MAX);
    samples = std::move(out);
    return true;
}

// The read position of libsndfile's virtual file over a caller's bytes, which are not owned. `at`
// stays within 0..size.
struct Memory {
    const unsigned char* data;
    sf_count_t size, at;
};

sf_count_t memory_length(void* m) { return static_cast<Memory*>(m)->size; }
sf_count_t memory_seek(sf_count_t offset, int whence, void* m) {
    Memory& mem = *static_cast<Memory*>(m);
    // Any `whence` other than SEEK_SET and SEEK_CUR counts from the end: with size 100, an offset
    // of -10 gives 90. The end itself is a valid position.
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? mem.at + offset : mem.size + offset;
    if (to < 0 || to > mem.size) return -1;
    return mem.at = to;
}
sf_count_t memory_read(void* out, sf_count_t count, void* m) {
    Memory& mem = *static_cast<Memory*>(m);
    // Cut to what is left: with size 100 and `at` 90, a request for 64 bytes gives 10, and the
    // next one 0, the end of the file.
    sf_count_t n = std::min(count, mem.size - mem.at);
    if (n <= 0) return 0;
    std::memcpy(out, mem.data + mem.at, static_cast<size_t>(n));
    mem.at += n;
    return n;
}
// The file is opened for reading only; this fills the write slot of the callback table and reports
// nothing written.
sf_count_t memory_write(const void*, sf_count_t, void*) { return 0; }
sf_count_t memory_tell(void* m) { return static_cast<Memory*>(m)->at; }

}  // namespace

bool speech_from_interleaved(const std::vector<float>& interleaved, int channels, int rate,
                             std::vector<float>& samples, std::string& error) {
    if (channels < 1 || rate < 1) {
        error = "no audio channels";
        return false;
    }
    // Values left over after the last whole frame are dropped: 7 values in stereo make 3 frames.
    size_t frames = interleaved.size() / static_cast<size_t>(channels);
    std::vector<float> mono(frames);
    mix_to_mono(interleaved.data(), frames, channels, mono.data());
    if (rate == SPEECH_RATE) {
        samples = std::move(mono);
        return true;
    }
    std::vector<float> out;
    // No frames is a success with no samples, settled before a resampler is made.
    if (frames == 0) {
        samples.clear();
        return true;
    }
    Resampler resampler = make_resampler(rate, error);
    // The samples go in first, then the flush brings out the tail; a failure at any step skips the
    // rest and leaves `samples` as it was.
    if (!resampler || !resample(resampler.get(), mono.data(), frames, out, error) ||
        !resample(resampler.get(), nullptr, 0, out, error))
        return false;
    samples = std::move(out);
    return true;
}

// O_NONBLOCK keeps the open itself from waiting, as it would on a named pipe without a writer. On
// success the caller owns `*fd`; on failure it is negative.
bool open_regular_file(const std::string& path, int* fd, std::string& reason) {
    *fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (*fd < 0) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the answer holds for the very file that
    // will be read even if the path is replaced meanwhile. If fstat fails, the zeroed `st` gives
    // "Not a regular file".
    if (::fstat(*fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        reason = S_ISDIR(st.st_mode) ? "Is a directory" : "Not a regular file";
        ::close(*fd);
        *fd = -1;
        return false;
    }
    // Reads of a regular file wait for the disk as usual.
    int flags = ::fcntl(*fd, F_GETFL);
    if (flags >= 0) ::fcntl(*fd, F_SETFL, flags & ~O_NONBLOCK);
    return true;
}

namespace {

// The file at `path` ("-": standard input) opened for reading, or null with the reason.
SNDFILE* open_sound(const std::string& path, SF_INFO& info, std::string& error) {
    int fd = STDIN_FILENO;
    if (path != "-" && !open_regular_file(path, &fd, error)) return nullptr;
    // With SF_TRUE, sf_close also closes the descriptor; standard input is left open.
    SNDFILE* file = sf_open_fd(fd, SFM_READ, &info, path == "-" ? SF_FALSE : SF_TRUE);
    // There is no handle to ask after a failed open, so null fetches libsndfile's reason for it.
    if (file == nullptr) error = sf_strerror(nullptr);
    return file;
}

}  // namespace

bool read_speech(const std::string& path, std::vector<float>& samples, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = open_sound(path, info, error);
    // read_open closes the file whether it succeeds or fails.
    return file != nullptr && read_open(file, info, samples, error);
}

bool read_mono_blocks(const std::string& path, const MonoBlocks& sink, std::string& error) {
    SF_INFO info{};
    SNDFILE* file = open_sound(path, info, error);
    return file != nullptr && read_open(file, info, sink, error);
}

bool read_speech_memory(const void* data, size_t size, std::vector<float>& samples, std::string& error) {
    // `memory` must outlive the open file, which holds a pointer to it; read_open closes the file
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
