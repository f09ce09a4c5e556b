// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Drives the built brantholm-cli program from outside, as a shell user would, and checks its exit
// status, its output streams and the files it writes. A test puts input files into the fixture's
// temporary folder, calls run() and compares the Result that comes back. run() sends both streams
// to files in that same folder and reads them in once the program has ended, so a later run
// overwrites those files but not an earlier Result. Tests that need SDL environment settings build
// their own command line and call std::system directly.
struct Result {
    int status;
    std::string out;
    std::string err;
};

class Cli : public ::testing::Test {
  protected:
    TempDir temp;
    const fs::path& dir = temp.path;

    void put(const std::string& name, const std::string& bytes) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before a child process opens it. Binary mode and the string's own length keep
        // zero bytes intact.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }

    // Runs brantholm-cli with `args` (shell words) in the temporary folder.
    Result run(const std::string& args, const std::string& input = "/dev/null") {
        // The `cd` comes first, so names in `args`, the redirected input and the two output files
        // are all relative to the temporary folder. `args` stays unquoted for the shell to split;
        // the default input gives the program end of file at once instead of a terminal.
        std::string cmd = "cd '" + dir.string() + "' && '" BRANTHOLM_CLI "' " + args + " <" + input +
                          " >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        // A shell that did not exit normally gives -1, which no real exit status (0 to 255) can
        // equal.
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "stdout.txt"),
                slurp(dir / "stderr.txt")};
    }
};

// One voiced frame and the stop code, which ends in the last of these seven bytes. There is no
// zero byte among them, so building the string from a plain literal loses nothing.
const std::string VOICED = "\xa9\x30\xd3\x23\xab\x9d\xfe";

}  // namespace

TEST_F(Cli, ListPrintsTheFrameListLines) {
    // The explicit length 2 is needed: without it the string would end at the first zero byte and
    // nothing would be appended.
    put("v.lpc", VOICED + std::string("\x00\x00", 2));
    Result r = run("list v.lpc");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              " 001    09     _    40    12  25  07  08  09  10  11  03  04  05    |==================\n"
              " 002    15\n");
    // The same from standard input.
    EXPECT_EQ(run("list -", "v.lpc").out, r.out);
}

TEST_F(Cli, NormalizeWritesTheReencodedChain) {
    put("v.lpc", VOICED + std::string("\x00\x00\x12", 3));
    Result r = run("normalize v.lpc out.lpc");
    EXPECT_EQ(r.status, 0) << r.err;
    // The three bytes put after the stop code are gone: the chain is written again only as far as
    // its stop code.
    EXPECT_EQ(slurp(dir / "out.lpc"), VOICED);
    EXPECT_EQ(run("normalize - -", "v.lpc").out, VOICED);
}

TEST_F(Cli, InfoCountsFramesAndFindsTheStopCode) {
    // silence, voiced, repeated, unvoiced, stop, then two trailing bytes.
    put("empty.lpc", "");
    Result r = run("info empty.lpc");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("bytes: 0\nframes: 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("stop code: none in the file"), std::string::npos) << r.out;

    put("v.lpc", VOICED + std::string("\x00\x00", 2));
    r = run("info v.lpc");
    // Byte 6 counts from 0, so 7 of the 9 bytes are used and 2 are left. The duration takes in the
    // stop frame: 2 frames of 200 samples are 400 samples, 0.050 s at 8000 Hz and 0.040 s at 10000
    // Hz.
    EXPECT_EQ(r.out,
              "bytes: 9\nframes: 1\nsilence: 0\nvoiced: 1\nunvoiced: 0\nrepeated: 0\n"
              "duration at 8000 Hz: 0.050 s\nduration at 10000 Hz: 0.040 s\n"
              "stop code: in the file, ends in byte 6\nbytes after stop code: 2\n"
              "chip: tms5220\n"
              "ends on a clean stop code as 6-bit pitch (tms5200, tms5220): yes\n"
              "ends on a clean stop code as 5-bit pitch (tms5100, tms5110a, cd2801, cd2802): yes\n");
}

TEST_F(Cli, UnreadableInputsGiveOneLineAndStatusOne) {
    fs::create_directory(dir / "folder");
    struct Case {
        std::string args, message;
    } cases[] = {
        {"list missing.lpc", "brantholm-cli: missing.lpc: No such file or directory\n"},
        {"info folder", "brantholm-cli: folder: Is a directory\n"},
        {"list /dev/null", "brantholm-cli: /dev/null: Not a regular file\n"},
        {"normalize missing.lpc out.lpc", "brantholm-cli: missing.lpc: No such file or directory\n"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, c.message) << c.args;
        EXPECT_EQ(r.out, "") << c.args;
    }
    put("v.lpc", VOICED);
    // Here the input is good and the output folder is missing, so the message has to name the
    // output path.
    Result r = run("normalize v.lpc folder/none/out.lpc");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brantholm-cli: folder/none/out.lpc: No such file or directory\n");
}

TEST_F(Cli, ALongFileIsReadUpTo64KWithAWarning) {
    put("long.lpc", std::string(70000, '\0'));
    Result r = run("info long.lpc");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "brantholm-cli: warning: long.lpc holds 70000 bytes; only the first 65536 are read\n");
    EXPECT_NE(r.out.find("bytes: 65536\nframes: 65536\nsilence: 65536\n"), std::string::npos) << r.out;
    // A zero byte holds two silence frames, so 65536 bytes would give 131072; the count ends at
    // 65536 frames. That is why the wording differs from the "none in the file" of an empty chain.
    EXPECT_NE(r.out.find("stop code: none within 65536 frames"), std::string::npos) << r.out;
}

TEST_F(Cli, EverySubcommandHasHelp) {
    for (const char* sub : {"list", "normalize", "info", "render", "play"}) {
        Result r = run(std::string(sub) + " --help");
        EXPECT_EQ(r.status, 0) << sub;
        EXPECT_NE(r.out.find("FILE"), std::string::npos) << sub;
    }
    EXPECT_NE(run("").status, 0);
}

TEST_F(Cli, VersionAndUsageNameTheProgramNotItsPath) {
    Result version = run("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "brantholm-cli " BRANTHOLM_VERSION "\n");
    // Run by its full build path, it still calls itself brantholm-cli.
    struct Case {
        std::string args, usage;
    } cases[] = {
        {"--help", "Usage: brantholm-cli [OPTIONS] SUBCOMMAND\n"},
        {"info --help", "Usage: brantholm-cli info [OPTIONS] FILE\n"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 0) << c.args;
        EXPECT_NE(r.out.find(c.usage), std::string::npos) << r.out;
    }
    // `info` without its FILE is a usage error, and that text on stderr must not show the full
    // path run() started the program by.
    EXPECT_EQ(run("info").err.find(BRANTHOLM_CLI), std::string::npos);
}

TEST_F(Cli, RenderWritesTheQueuedSamplesAsA8BitWav) {
    // Two silence frames, a voiced frame and the stop frame: 4 buffers of 200 samples.
    put("v.lpc", std::string("\x00", 1) + VOICED);
    Result r = run("render v.lpc a.wav");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string wav = slurp(dir / "a.wav");
    // Fatal on purpose: the lines below index into the header, and substr(44) throws on a shorter
    // string.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    // Reads a little-endian number. Each char goes through uint8_t first, since a signed char of
    // 0x80 or more would spread its sign over the upper bits. Bytes 40 1f 00 00 give 0x1f40, 8000.
    auto u32 = [&](size_t at) {
        return uint32_t(uint8_t(wav[at])) | uint32_t(uint8_t(wav[at + 1])) << 8 |
               uint32_t(uint8_t(wav[at + 2])) << 16 | uint32_t(uint8_t(wav[at + 3])) << 24;
    };
    EXPECT_EQ(u32(24), 8000u);                     // sample rate
    EXPECT_EQ(uint8_t(wav[34]), 8);                // bits per sample
    EXPECT_EQ(wav.size() - 44, 4u * 200u);
    // A fresh process renders the same bytes; 10 kHz changes only the header's rate.
    ASSERT_EQ(run("render v.lpc b.wav").status, 0);
    EXPECT_EQ(slurp(dir / "b.wav"), wav);
    ASSERT_EQ(run("render v.lpc c.wav --rate 10000").status, 0);
    std::string fast = slurp(dir / "c.wav");
    EXPECT_EQ(fast.substr(44), wav.substr(44));
    // Volume 0 is silence.
    ASSERT_EQ(run("render v.lpc d.wav --volume 0").status, 0);
    // 8-bit WAV samples are unsigned with their middle at 0x80, so silence is 800 bytes of 0x80
    // and not of zero.
    EXPECT_TRUE(slurp(dir / "d.wav").substr(44) == std::string(800, '\x80'));
}

TEST_F(Cli, RenderErrors) {
    EXPECT_EQ(run("render missing.lpc a.wav").err, "brantholm-cli: missing.lpc: No such file or directory\n");
    put("v.lpc", VOICED);
    Result r = run("render v.lpc no/such/folder/a.wav");
    EXPECT_EQ(r.status, 1);
    // rfind with position 0 tests for a prefix; the reason after the path is left open.
    EXPECT_EQ(r.err.rfind("brantholm-cli: no/such/folder/a.wav: ", 0), 0u) << r.err;
    EXPECT_NE(run("render v.lpc a.wav --rate 9000").status, 0);
    EXPECT_NE(run("render v.lpc a.wav --volume 5").status, 0);
}

TEST_F(Cli, PlaySendsTheRenderedSamplesToTheDevice) {
    put("v.lpc", std::string("\x00", 1) + VOICED);
    ASSERT_EQ(run("render v.lpc a.wav").status, 0);
    std::string samples = slurp(dir / "a.wav").substr(44);
    // Through the disk driver into a file of the test's own.
    std::string cmd = "cd '" + dir.string() + "' && SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=0 SDL_DISKAUDIOFILE=out.raw '" BRANTHOLM_CLI "' play v.lpc >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    std::string raw = slurp(dir / "out.raw");
    size_t at = raw.find(samples);
    ASSERT_NE(at, std::string::npos);
    // The device may get silence before the chain, so the samples are searched for and not
    // expected at byte 0. This line then proves that everything ahead of them is silence: with
    // `at` 512 and the first sound at sample 400, the first byte other than 0x80 must be at 912.
    EXPECT_EQ(raw.find_first_not_of('\x80'), samples.find_first_not_of('\x80') + at);
}

TEST_F(Cli, PlayWithoutASoundDeviceSaysSo) {
    put("v.lpc", VOICED);
    // A driver name SDL does not know makes opening the sound device fail on machines with sound
    // hardware too.
    std::string cmd = "cd '" + dir.string() + "' && SDL_AUDIODRIVER=no-such-driver '" BRANTHOLM_CLI "' play v.lpc 2>err.txt";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(slurp(dir / "err.txt").find("brantholm-cli: no usable sound device"), std::string::npos);
}

TEST_F(Cli, CtrlCStopsALoopingPlay) {
    put("v.lpc", VOICED);
    // The disk driver at its own pace, as a real device; Ctrl-C after half a second.
    std::string cmd = "cd '" + dir.string() +
                      "' && env -u SDL_DISKAUDIODELAY SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=out.raw "
                      "timeout --preserve-status -s INT 0.5 '" BRANTHOLM_CLI "' play --loop v.lpc >/dev/null 2>&1";
    auto start = std::chrono::steady_clock::now();
    int status = std::system(cmd.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // 130 is 128 plus 2, the number of SIGINT. Without --preserve-status, timeout would report its
    // own 124 instead.
    EXPECT_EQ(WEXITSTATUS(status), 130);
    EXPECT_LT(seconds, 3.0);
}
