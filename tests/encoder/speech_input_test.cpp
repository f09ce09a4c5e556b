/*
 * Writes a synthetic vowel to audio files, reads them back with read_speech and encodes the
 * samples, checking that container, sample rate, channel count and bit depth hardly change the
 * resulting frames. The fixture's write() makes the files inside a temporary directory, resampling
 * the 8 kHz vowel to each rate. Other tests feed in unreadable files and run the command-line
 * program through the shell, judging it by exit status, messages and output files.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <sndfile.h>
#include <sys/wait.h>
#include <unistd.h>

#include "encoder/speech_encoder.h"
#include "encoder/speech_input.h"
#include "tests/encoder/encoder_test_util.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Slot 0 is unused: synthetic_vowel reads entries 1 to 10, each divided by 512, so -379 is a
// coefficient of about -0.74.
const int VOWEL_K[11] = {0, -379, 249, -116, 0, 0, 0, 0, 0, 0, 0};

class SpeechInput : public ::testing::Test {
  protected:
    TempDir temp;
    const fs::path& dir = temp.path;

    // Writes `mono` (8 kHz) as a file of the given rate, channels and format.
    std::string write(const std::string& name, const std::vector<float>& mono, int rate, int channels, int format) {
        std::vector<float> resampled;
        // Multiplies before dividing, so the integer division loses less than one sample: 4000
        // samples at 22050 Hz give 11025.
        size_t n = mono.size() * static_cast<size_t>(rate) / 8000;
        for (size_t i = 0; i < n; i++) {
            // Position of output sample i in the 8 kHz input. At 16000 Hz, i = 3 falls at 1.5, so
            // the result is the mean of mono[1] and mono[2]. At 8000 Hz the fraction is 0 and the
            // samples pass through unchanged.
            double at = static_cast<double>(i) * 8000 / rate;
            size_t j = static_cast<size_t>(at);
            double frac = at - static_cast<double>(j);
            // Both indices stop at the last sample: at 16000 Hz the final position for 4000
            // samples is 3999.5, whose right neighbour would lie past the end. With empty input
            // the loop never runs, so size() - 1 cannot underflow here.
            float a = mono[std::min(j, mono.size() - 1)], b = mono[std::min(j + 1, mono.size() - 1)];
            float s = static_cast<float>(a + (b - a) * frac);
            for (int c = 0; c < channels; c++) resampled.push_back(s);
        }
        SF_INFO info{};
        info.samplerate = rate;
        info.channels = channels;
        info.format = format;
        std::string path = (dir / name).string();
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
        // The count is in frames, one sample per channel, so it is n although resampled holds n *
        // channels floats.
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
    EncoderOptions options;
    // Each speaking frame then carries its own k, which the K1 comparison below needs.
    options.repeat = false;
    // On the synthesizer's wide scale: the chip's 8-bit DAC makes the closed loop's
    // choice between neighbouring K1 entries a near thing on these few dB.
    options.target = EncoderTarget::brantholm;
    std::vector<LpcFrame> reference;
    for (const Case& c : cases) {
        std::vector<float> samples;
        std::string error;
        ASSERT_TRUE(read_speech(write(c.name, vowel, c.rate, c.channels, c.format), samples, error)) << c.name << error;
        EXPECT_NEAR(static_cast<double>(samples.size()), 4000.0, 10.0) << c.name;
        std::vector<LpcFrame> frames = encode_speech(samples, options);
        // The first case, mono at 8 kHz, needs no interpolation and becomes the reference for the
        // others.
        if (reference.empty()) {
            reference = frames;
            continue;
        }
        ASSERT_EQ(frames.size(), reference.size()) << c.name;
        // Leaves out three frames at each end, where the vowel starts and stops; 20 frames would
        // be compared from 3 to 16.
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
    // The temporary stream closes at the end of this statement, so the text is on disk before
    // read_speech opens the file.
    std::ofstream(dir / "text.wav") << "this is not audio at all, only text";
    EXPECT_FALSE(read_speech((dir / "text.wav").string(), samples, error));
    EXPECT_FALSE(error.empty());
}

TEST_F(SpeechInput, TheCommandLineEncodesAndReportsErrors) {
    std::vector<float> vowel = synthetic_vowel(0.5, 80, VOWEL_K, 0.3);
    std::string wav = write("v.wav", vowel, 16000, 2, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
    std::string out = (dir / "v.lpc").string();
    std::string cmd = "'" BRANTHOLM_CLI "' encode --trim '" + wav + "' '" + out + "' 2>/dev/null";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_GT(fs::file_size(out), 20u);
    // For a chip with 5-bit pitch fields: the chain reads to its stop code in that layout.
    std::string out5 = (dir / "v5.lpc").string();
    // With && the info step runs only after a successful encode, so a zero status covers both.
    cmd = "'" BRANTHOLM_CLI "' encode --trim --chip tms5100 '" + wav + "' '" + out5 + "' 2>/dev/null && '" BRANTHOLM_CLI
          "' info '" + out5 + "' >" + (dir / "info").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::ifstream info(dir / "info");
    std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("as 5-bit pitch (tms5100, tms5110a, cd2801, cd2802): yes"), std::string::npos) << text;
    cmd = "'" BRANTHOLM_CLI "' encode --chip tms9999 '" + wav + "' '" + (dir / "bad.lpc").string() + "' 2>/dev/null";
    EXPECT_NE(std::system(cmd.c_str()), 0);
    EXPECT_FALSE(fs::exists(dir / "bad.lpc"));
    std::ofstream(dir / "text.wav") << "no audio";
    cmd = "'" BRANTHOLM_CLI "' encode '" + (dir / "text.wav").string() + "' x.lpc 2>" + (dir / "err").string();
    // system() returns a wait status, not the exit code; WEXITSTATUS extracts the code.
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream err(dir / "err");
    std::string line;
    std::getline(err, line);
    // Searching backwards from position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(line.rfind("brantholm-cli: " + (dir / "text.wav").string() + ": ", 0), 0u) << line;
    EXPECT_FALSE(fs::exists("x.lpc"));
}
