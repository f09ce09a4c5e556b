// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "encoder/speech_encoder.h"
#include "recording/speech_input.h"
#include "tests/encoder/encoder_test_util.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Checks that audio files of differing rates, channel counts and sample formats are read as mono
// speech at 8000 samples/s, and that unusable ones are refused with a reason. The fixture writes a
// synthetic vowel through libsndfile into a temporary directory, and the tests compare sample
// counts, encoded frames and error texts. Very long recordings are built by hand as a WAV header
// followed by a hole. The command-line program is run through the shell and judged by its exit
// status and the files it leaves.
const int VOWEL_K[11] = {0, -379, 249, -116, 0, 0, 0, 0, 0, 0, 0};

class SpeechInput : public ::testing::Test {
  protected:
    TempDir temp;
    // Bound to a member of `temp`, which therefore has to be declared before it.
    const fs::path& dir = temp.path;

    // Writes `mono` (8 kHz) as a file of the given rate, channels and format.
    std::string write(const std::string& name, const std::vector<float>& mono, int rate, int channels, int format) {
        std::vector<float> resampled;
        // The duration is kept: 4000 samples at 8 kHz become 4000 * 44100 / 8000 = 22050 frames at
        // 44.1 kHz.
        size_t n = mono.size() * static_cast<size_t>(rate) / 8000;
        for (size_t i = 0; i < n; i++) {
            // Position of output frame i in the 8 kHz input. At 16 kHz, frame 1 falls at 0.5 and
            // gets the mean of samples 0 and 1.
            double at = static_cast<double>(i) * 8000 / rate;
            size_t j = static_cast<size_t>(at);
            double frac = at - static_cast<double>(j);
            // Both indices are clamped because the last frames reach past the input: with 4000
            // samples at 16 kHz, frame 7999 falls at 3999.5, and its right neighbour 4000 becomes
            // 3999.
            float a = mono[std::min(j, mono.size() - 1)], b = mono[std::min(j + 1, mono.size() - 1)];
            float s = static_cast<float>(a + (b - a) * frac);
            // Each channel gets the same value, so averaging the channels gives the mono signal
            // back.
            for (int c = 0; c < channels; c++) resampled.push_back(s);
        }
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        std::string path = (dir / name).string();
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        sf_writef_float(f, resampled.data(), static_cast<sf_count_t>(n));
        sf_close(f);
        return path;
    }
};

}  // namespace

TEST_F(SpeechInput, StereoHighRateAnd24BitFilesEncodeAlike) {
    std::vector<float> vowel = synthetic_vowel(0.5, 80, VOWEL_K, 0.3);
    struct Case {
        const char* name;
        int rate, channels, format;
    } cases[] = {
        {"mono8k.wav", 8000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"stereo44k.wav", 44100, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16},
        {"mono48k24.wav", 48000, 1, SF_FORMAT_WAV | SF_FORMAT_PCM_24},
        {"stereo22k.aiff", 22050, 2, SF_FORMAT_AIFF | SF_FORMAT_PCM_24},
        {"mono16k.flac", 16000, 1, SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
    };
    EncoderOptions options(ChipId::tms5220);
    options.repeat = false;
    // On the synthesizer's wide scale: the chip's 8-bit DAC makes the closed loop's
    // choice between neighbouring K1 entries a near thing on these few dB.
    options.target = EncoderTarget::brantholm;
    std::vector<LpcFrame> reference;
    for (const Case& c : cases) {
        std::vector<float> samples;
        std::string error;
        ASSERT_TRUE(read_speech(write(c.name, vowel, c.rate, c.channels, c.format), samples, error)) << c.name << error;
        // Half a second at 8000 samples/s is 4000 samples; the margin allows for rounding and the
        // resampler's ends.
        EXPECT_NEAR(static_cast<double>(samples.size()), 4000.0, 10.0) << c.name;
        std::vector<LpcFrame> frames = encode_speech(samples, options);
        // The first case becomes the reference, so the 8 kHz mono file, written without
        // interpolation, has to stay first in the list.
        if (reference.empty()) {
            reference = frames;
            continue;
        }
        ASSERT_EQ(frames.size(), reference.size()) << c.name;
        // The three frames at each end are left out. Writing f + 3 < size, not f < size - 3, keeps
        // the unsigned arithmetic from wrapping when there are fewer than three frames.
        for (size_t f = 3; f + 3 < frames.size(); f++) {
            EXPECT_EQ(frames[f].pitch, reference[f].pitch) << c.name << " frame " << f;
            // The test's own up-sampling (linear) dulls the pulses a little: a few dB.
            EXPECT_LE(std::abs(frames[f].energy - reference[f].energy), 3) << c.name << " frame " << f;
            // The closed loop follows those few dB with its filter too: up to two table steps.
            EXPECT_LE(std::abs(frames[f].k[1] - reference[f].k[1]), 2) << c.name << " frame " << f;
        }
    }
}

TEST_F(SpeechInput, UnreadableInputsSayWhy) {
    std::vector<float> samples;
    std::string error;
    EXPECT_FALSE(read_speech((dir / "missing.wav").string(), samples, error));
    EXPECT_FALSE(error.empty());
    // The temporary stream is closed at the end of the statement, so the text is on file before
    // the read.
    std::ofstream(dir / "text.wav") << "this is not audio at all, only text";
    EXPECT_FALSE(read_speech((dir / "text.wav").string(), samples, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SpeechInput, TheCommandLineEncodesAndReportsErrors) {
    std::vector<float> vowel = synthetic_vowel(0.5, 80, VOWEL_K, 0.3);
    std::string wav = write("v.wav", vowel, 16000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string out = (dir / "v.lpc").string();
    // BRANTHOLM_CLI is a string literal joined at compile time; the single quotes keep a path with
    // spaces as one argument.
    std::string cmd = "'" BRANTHOLM_CLI "' encode --trim '" + wav + "' '" + out + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_GT(fs::file_size(out), 20u);
    // For a chip with 5-bit pitch fields: the chain reads to its stop code in that layout.
    std::string out5 = (dir / "v5.lpc").string();
    // With && the info command runs only after a successful encode, and the one status checked
    // covers both.
    cmd = "'" BRANTHOLM_CLI "' encode --trim --chip tms5100 '" + wav + "' '" + out5 + "' 2>/dev/null && '" BRANTHOLM_CLI
          "' info '" + out5 + "' >" + (dir / "info").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream info(dir / "info");
    std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("as 5-bit pitch (tms5100, tms5110a, cd2801, cd2802): yes"), std::string::npos) << text;
    // An unknown chip name must give a non-zero status and leave no output file behind.
    cmd = "'" BRANTHOLM_CLI "' encode --chip tms9999 '" + wav + "' '" + (dir / "bad.lpc").string() + "' 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "bad.lpc"));
    std::ofstream(dir / "text.wav") << "no audio";
    cmd = "'" BRANTHOLM_CLI "' encode '" + (dir / "text.wav").string() + "' x.lpc 2>" + (dir / "err").string();
    int status = std::system(cmd.c_str());
    // std::system returns a wait status, from which the program's own exit code has to be
    // extracted.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(dir / "err");
    std::string line;
    std::getline(err, line);
    // rfind with position 0 can match only at the start, so this tests that the line begins with
    // the program name and the path.
    EXPECT_EQ(line.rfind("brantholm-cli: " + (dir / "text.wav").string() + ": ", 0), 0u) << line;
    EXPECT_FALSE(fs::exists("x.lpc"));
}

namespace {

// Appends the low `bytes` bytes of v, least significant first, as RIFF fields require: 44100
// (0xAC44) in two bytes is 44 AC.
void put_le(std::string& s, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; i++) s += static_cast<char>((v >> (8 * i)) & 0xff);
}

// A PCM WAV of `frames` frames of silence, its data left as a hole in the file: long
// recordings without the disk they would take.
std::string sparse_wav(const fs::path& path, int rate, int channels, int bits, uint64_t frames) {
    // Bytes per frame over all channels: 2 channels of 24 bits make 6.
    const uint32_t block = static_cast<uint32_t>(channels * bits / 8);
    const uint64_t data = frames * block;
    std::string h = "RIFF";
    // The RIFF size leaves out its own first 8 bytes, so the 44-byte header counts as 36. The
    // field has 32 bits: the largest case here, 96000 * 7200 * 6 = 4,147,200,000 bytes of data,
    // still fits.
    put_le(h, static_cast<uint32_t>(36 + data), 4);
    h += "WAVEfmt ";
    put_le(h, 16, 4);
    // Format tag 1 is plain PCM, for which the fmt chunk is the 16 bytes announced just before.
    put_le(h, 1, 2);
    put_le(h, static_cast<uint32_t>(channels), 2);
    put_le(h, static_cast<uint32_t>(rate), 4);
    put_le(h, static_cast<uint32_t>(rate) * block, 4);
    put_le(h, block, 2);
    put_le(h, static_cast<uint32_t>(bits), 2);
    h += "data";
    put_le(h, static_cast<uint32_t>(data), 4);
    std::ofstream(path, std::ios::binary) << h;
    // Growing the file adds bytes that read as zero, which is silence in signed PCM. The stream
    // above is already closed, so the header is in place.
    fs::resize_file(path, h.size() + data);
    return path.string();
}

}  // namespace

TEST_F(SpeechInput, WhatCanNeverFitIsRefusedFromItsHeader) {
    const uint64_t most = 65536ull * 200;  // samples at 8000/s in 65,536 frames: 1638.4 s
    // The second case is one sample over, yet its message also says 1638.4 s, since 1638.400125 is
    // rounded to one decimal.
    struct Case {
        const char* name;
        int rate, channels, bits;
        uint64_t frames;
        const char* error;  // empty: read, at 8000 samples/s
    } cases[] = {
        {"just fits.wav", 8000, 1, 16, most, ""},
        {"one more.wav", 8000, 1, 16, most + 1, "the recording lasts 1638.4 s (27.3 min); a chain holds at most"},
        {"half hour.wav", 44100, 2, 16, 44100ull * 1800, "the recording lasts 1800.0 s (30.0 min)"},
        {"two hours.wav", 96000, 2, 24, 96000ull * 7200, "the recording lasts 7200.0 s (120.0 min)"},
    };
    for (const Case& c : cases) {
        std::vector<float> samples;
        std::string error;
        std::string path = sparse_wav(dir / c.name, c.rate, c.channels, c.bits, c.frames);
        bool read = read_speech(path, samples, error);
        if (*c.error == '\0') {
            ASSERT_TRUE(read) << c.name << ": " << error;
            EXPECT_EQ(samples.size(), most) << c.name;
        } else {
            EXPECT_FALSE(read) << c.name;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
            EXPECT_NE(error.find("a chain holds at most 65536 frames (1638.4 s)"), std::string::npos) << error;
        }
        // Removed after each case, so at most one of these large files exists at a time.
        fs::remove(path);
    }
}

TEST_F(SpeechInput, BlocksResampleAsOneRunDoes) {
    // The resampler fed block by block gives the samples of one run over the whole input.
    std::vector<float> vowel = synthetic_vowel(5.0, 80, VOWEL_K, 0.3);
    std::string path = write("long.wav", vowel, 44100, 1, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
    std::vector<float> from_file, from_memory;
    std::string error;
    ASSERT_TRUE(read_speech(path, from_file, error)) << error;
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> all(static_cast<size_t>(info.frames));
    sf_readf_float(f, all.data(), info.frames);
    sf_close(f);
    // The same file, loaded whole and converted in a single call, is the yardstick for the
    // block-wise read.
    ASSERT_TRUE(speech_from_interleaved(all, 1, 44100, from_memory, error)) << error;
    ASSERT_EQ(from_file.size(), from_memory.size());
    // Exact equality is meant: a filter state lost between two blocks would change samples near
    // the seam.
    EXPECT_EQ(from_file, from_memory);
    EXPECT_NEAR(static_cast<double>(from_file.size()), 40000.0, 2.0);
}

TEST_F(SpeechInput, OnlyARegularFileIsRead) {
    const fs::path pipe = dir / "pipe.wav";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
    // Should the reader wait on the FIFO, a writer comes after ten seconds and goes at once:
    // the read then fails for another reason, and the test with it, rather than hanging.
    std::atomic<bool> done{false};
    std::thread rescue([&] {
        for (int i = 0; i < 1000 && !done; i++) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        while (!done) {
            // Without a reader on the FIFO, a non-blocking open for writing fails at once instead
            // of waiting, so this loop can always notice `done`.
            int fd = ::open(pipe.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) ::close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    // The folder has an audio file's name, so its refusal must come from what it is, not from its
    // extension.
    fs::create_directory(dir / "folder.wav");
    for (const char* name : {"pipe.wav", "folder.wav"}) {
        std::vector<float> samples;
        std::string error;
        // EXPECT, not ASSERT: an early return would destroy the thread while it is still joinable,
        // which ends the whole program.
        EXPECT_FALSE(read_speech((dir / name).string(), samples, error)) << name;
        EXPECT_EQ(error, std::string(name) == "pipe.wav" ? "Not a regular file" : "Is a directory") << name;
    }
    // Must come before the join, as the thread loops until it sees the flag.
    done = true;
    rescue.join();
}
