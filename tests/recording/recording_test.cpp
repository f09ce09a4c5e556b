// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sndfile.h>

#include <string>
#include <vector>

#include <sys/stat.h>

#include "recording/recording.h"
#include "tests/support/temp_dir.h"

namespace {

// `seconds` of a 1000 samples/s mono WAV at half scale.
std::string write_wav(const std::string& path, int seconds) {
    SF_INFO info{};
    info.samplerate = 1000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // The error text is the return value, and an empty string means success, which is why callers
    // compare with "".
    if (f == nullptr) return sf_strerror(nullptr);
    std::vector<float> second(1000, 0.5f);
    // One second is written per pass, so memory stays at 1000 floats however long the file; 1638
    // passes give 1,638,000 samples.
    for (int s = 0; s < seconds; s++) sf_writef_float(f, second.data(), 1000);
    sf_close(f);
    return "";
}

// What a comparison can never use is refused, and nothing is waited on: the recording read
// before stays as it was.
TEST(Recording, WhatNoChainCanLastOrNoFileHoldsIsRefusedUntouched) {
    TempDir dir;
    const std::string longest = dir.path.string() + "/longest.wav", longer = dir.path.string() + "/longer.wav",
                      fifo = dir.path.string() + "/fifo";
    // The limit is 1638.4 s, so 1638 s is the longest whole number of seconds that fits, and 1700
    // s is past it.
    ASSERT_EQ(write_wav(longest, 1638), "");
    ASSERT_EQ(write_wav(longer, 1700), "");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    Recording r;
    std::string reason;
    // The same Recording then goes through each refusal, so its sample count shows whether a
    // failed read touched it.
    ASSERT_TRUE(read_recording(longest, r, reason)) << reason;
    EXPECT_EQ(r.rate, 1000);
    EXPECT_EQ(r.samples.size(), 1638000u);
    EXPECT_NEAR(r.samples[1000], 0.5f, 1e-3f);
    struct Case {
        std::string path, reason;
    } cases[] = {
        // From the header, before any sample is read.
        {longer, "the recording lasts 1700.0 s (28.3 min); a chain holds at most 65536 frames (1638.4 s)"},
        {fifo, "Not a regular file"},
        {dir.path.string(), "Is a directory"},
    };
    for (const Case& c : cases) {
        // Cleared so that a reason left by the previous case cannot pass for this one.
        reason.clear();
        EXPECT_FALSE(read_recording(c.path, r, reason)) << c.path;
        EXPECT_EQ(reason, c.reason) << c.path;
        EXPECT_EQ(r.samples.size(), 1638000u) << c.path;
    }
}

}  // namespace

TEST(Recording, ReadsAnyChannelCountAsMonoAtItsOwnRate) {
    TempDir dir;
    std::string path = dir.path.string() + "/stereo.flac";
    SF_INFO info{};
    info.samplerate = 22050;
    info.channels = 2;
    info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> frames(2 * 1000);
    // Samples are interleaved, left then right. The mono value expected below is their mean: (0.5
    // - 0.25) / 2 = 0.125.
    for (int i = 0; i < 1000; i++) {
        frames[static_cast<size_t>(2 * i)] = 0.5f;
        frames[static_cast<size_t>(2 * i + 1)] = -0.25f;
    }
    // The count is in frames: 1000 frames take all 2000 floats.
    sf_writef_float(f, frames.data(), 1000);
    sf_close(f);

    Recording r;
    std::string reason;
    ASSERT_TRUE(read_recording(path, r, reason)) << reason;
    EXPECT_EQ(r.rate, 22050);
    ASSERT_EQ(r.samples.size(), 1000u);
    EXPECT_NEAR(r.samples[500], 0.125f, 1e-3f);

    // A file that does not exist must fail with some reason; its wording is left open.
    EXPECT_FALSE(read_recording(dir.path.string() + "/missing.wav", r, reason));
    EXPECT_FALSE(reason.empty());
}
