// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include <sys/wait.h>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Checks `transform` by running the real program on a copy of hello.lpc and comparing chains
// before and after. run() returns the exit status and hands out the streams on request; list()
// turns a chain into one text line per frame plus an end line. The tests then compare fixed
// columns of those lines, energy at 8-9 and pitch at 20-21, or whole files byte by byte. Because
// the columns are counted by position, a change to the layout of `list` breaks these tests even
// when transform is right.
class CliTransform : public ::testing::Test {
  protected:
    TempDir temp;
    const fs::path& dir = temp.path;

    // Each test works on its own copy. copy_file throws when the sample is missing, so the test
    // fails here and not in a confusing later comparison.
    void SetUp() override { fs::copy_file(fs::path(BRANTHOLM_LPC) / "hello.lpc", dir / "hello.lpc"); }

    // Runs brantholm-cli with `args` in the temporary folder; the exit status, and stderr in `err`.
    int run(const std::string& args, std::string* err = nullptr, std::string* out = nullptr) {
        std::string cmd = "cd '" + dir.string() + "' && '" BRANTHOLM_CLI "' " + args +
                          " </dev/null >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        // Both files are overwritten by the next run, so a caller that wants the text has to ask
        // for it in this call.
        if (err) *err = slurp(dir / "stderr.txt");
        if (out) *out = slurp(dir / "stdout.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::vector<std::string> list(const std::string& file) {
        std::string out;
        // A failed `list` is recorded but does not stop the test; the caller then gets whatever
        // lines were printed, possibly none.
        EXPECT_EQ(run("list " + file, nullptr, &out), 0);
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
};

}  // namespace

TEST_F(CliTransform, SpeedPitchAndGainOnTheWholeChainOrARange) {
    const std::vector<std::string> before = list("hello.lpc");
    const size_t frames = before.size() - 1;  // the last line is the end line
    ASSERT_EQ(run("transform hello.lpc fast.lpc --speed 2"), 0);
    // Double speed halves the frame count and rounds up: 41 frames become 21.
    EXPECT_EQ(list("fast.lpc").size() - 1, (frames + 1) / 2);

    // Monotone on frames 3..10: the pitch column (20-21) of those voiced lines only.
    ASSERT_EQ(run("transform hello.lpc flat.lpc --monotone 20 --frames 3-10"), 0);
    std::vector<std::string> after = list("flat.lpc");
    ASSERT_EQ(after.size(), before.size());
    int changed = 0;
    for (size_t i = 0; i < frames; i++) {
        std::string pitch = before[i].substr(20, 2);
        // Energy 00 is silence and pitch 00 is unvoiced; neither has a pitch to replace, so such
        // lines must stay the same even inside the range.
        bool voiced = before[i].substr(8, 2) != "00" && pitch != "00";
        // --frames counts from 1 and includes both ends, so 3-10 is index 2 to 9 here.
        if (i >= 2 && i <= 9 && voiced) {
            EXPECT_EQ(after[i].substr(20, 2), "20") << i;
            changed++;
        } else {
            EXPECT_EQ(after[i], before[i]) << i;
        }
    }
    // Without this the loop would also pass if the range held no voiced frame at all.
    EXPECT_GT(changed, 0);

    // Energy column 8-9 raised by two, silence kept.
    ASSERT_EQ(run("transform hello.lpc loud.lpc --gain 2"), 0);
    after = list("loud.lpc");
    for (size_t i = 0; i < frames; i++) {
        int e = std::stoi(before[i].substr(8, 2));
        // The gain stops at 14 because energy 15 is the stop code and would cut the chain short.
        // So 5 becomes 7, 13 becomes 14, and 0 stays 0.
        EXPECT_EQ(std::stoi(after[i].substr(8, 2)), e == 0 ? 0 : std::min(e + 2, 14)) << i;
    }
}

TEST_F(CliTransform, LoudestReportsItsGainAndWritesWhatThatGainWrites) {
    std::string err;
    ASSERT_EQ(run("transform hello.lpc max.lpc --loudest", &err), 0) << err;
    int steps = 0;
    // sscanf returns 1 only if stderr begins with this wording and a number follows; that number
    // is then fed back through --gain.
    ASSERT_EQ(std::sscanf(err.c_str(), "loudest without clipping: gain %d", &steps), 1) << err;
    ASSERT_EQ(run("transform hello.lpc same.lpc --gain " + std::to_string(steps)), 0);
    EXPECT_EQ(slurp(dir / "max.lpc"), slurp(dir / "same.lpc"));
    // Played at full volume, no sample reaches the clip limit (8 or 248).
    ASSERT_EQ(run("render max.lpc max.wav --volume 4"), 0);
    std::string wav = slurp(dir / "max.wav").substr(44);
    // The casts matter where char is signed: there 248 is stored as -8, and comparing with the
    // plain int 248 would never match.
    EXPECT_EQ(std::count_if(wav.begin(), wav.end(), [](char c) { return c == char(8) || c == char(248); }), 0);
}

TEST_F(CliTransform, BadRequestsChangeNothing) {
    // `message` is a fragment that stderr must contain. The value 4294967297 is 2^32 + 1, which
    // would turn into frame 1 if it were cut to 32 bits, so it has to be refused while the range
    // is parsed.
    struct Case {
        std::string args, message;
    } cases[] = {
        {"hello.lpc out.lpc", "nothing to do"},
        {"hello.lpc out.lpc --gain 1 --frames 3-500", "--frames 3-500: the chain has frames 1 to"},
        {"hello.lpc out.lpc --gain 1 --frames x", "expected A-B"},
        {"hello.lpc out.lpc --gain 1 --frames 5-2", "the chain has frames 1 to"},
        {"hello.lpc out.lpc --gain 1 --loudest", "excludes"},
        {"hello.lpc out.lpc --pitch 3 --monotone 9", "excludes"},
        {"hello.lpc out.lpc --speed 3", "--speed"},
        // What is not a finite number in range is refused, never taken as "no change".
        {"hello.lpc out.lpc --speed nan", "--speed: Value nan is not a finite number"},
        {"hello.lpc out.lpc --speed inf", "--speed: Value inf is not a finite number"},
        {"hello.lpc out.lpc --speed -inf", "--speed: Value -inf is not a finite number"},
        {"hello.lpc out.lpc --speed 1e999", "--speed"},
        {"hello.lpc out.lpc --pitch nan", "--pitch: Value nan is not a finite number"},
        {"hello.lpc out.lpc --pitch -nan", "--pitch: Value -nan is not a finite number"},
        {"hello.lpc out.lpc --pitch inf", "--pitch: Value inf is not a finite number"},
        {"hello.lpc out.lpc --gain nan", "--gain"},
        {"hello.lpc out.lpc --monotone inf", "--monotone"},
        {"hello.lpc out.lpc --gain 1 --frames 1-4294967297", "--frames 1-4294967297: expected A-B"},
        {"hello.lpc out.lpc --gain 1 --frames 4294967297", "--frames 4294967297: expected A-B"},
        {"missing.lpc out.lpc --gain 1", "missing.lpc: No such file or directory"},
    };
    for (const Case& c : cases) {
        std::string err;
        EXPECT_NE(run("transform " + c.args, &err), 0) << c.args;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.args << ": " << err;
        // All cases name the same output, so a file left by one of them would also fail those
        // after it.
        EXPECT_FALSE(fs::exists(dir / "out.lpc")) << c.args;
    }
    std::string out;
    EXPECT_EQ(run("transform --help", nullptr, &out), 0);
    EXPECT_NE(out.find("--loudest"), std::string::npos);
}

TEST_F(CliTransform, ReadsEveryChainFormatAndWritesTheFormatOutNames) {
    ASSERT_EQ(run("transform hello.lpc plain.lpc --gain 1"), 0);
    ASSERT_EQ(run("convert hello.lpc hello.hex"), 0);
    ASSERT_EQ(run("transform hello.hex louder.c --gain 1"), 0);
    std::string c = slurp(dir / "louder.c");
    // The array keeps the name of the chain that was read, hello, and does not take that of the
    // output file, louder.
    EXPECT_NE(c.find("hello[]"), std::string::npos) << c;
    ASSERT_EQ(run("convert louder.c back.lpc"), 0);
    EXPECT_EQ(slurp(dir / "back.lpc"), slurp(dir / "plain.lpc"));
    ASSERT_EQ(run("transform louder.c --word hello again.lpc --gain -1"), 0);
    // Gain -1 undoes gain 1 only while no frame was held back at the limit: 14 stays 14 and would
    // come back as 13. A replacement for hello.lpc must therefore have no frame at 14.
    EXPECT_EQ(slurp(dir / "again.lpc"), slurp(dir / "hello.lpc"));
}

TEST_F(CliTransform, TheChipGivesTheLayoutAndThePitchRange) {
    std::string err;
    // A 5-bit pitch index ends at 31, and 0 marks an unvoiced frame, which leaves 1 to 31. 40 is
    // refused here, and the run below takes the highest value allowed.
    EXPECT_EQ(run("transform hello.lpc o.lpc --chip cd2801 --monotone 40", &err), 1);
    EXPECT_NE(err.find("pitch index is 1..31"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(dir / "o.lpc"));
    // Read as a 5-bit-pitch chip, transformed, and read back in that layout.
    ASSERT_EQ(run("transform hello.lpc o.lpc --chip cd2801 --monotone 31"), 0);
    std::string out;
    ASSERT_EQ(run("list o.lpc --chip cd2801", nullptr, &out), 0);
    std::istringstream lines(out);
    int voiced = 0;
    for (std::string line; std::getline(lines, line);) {
        // The length is tested first because short lines, such as the end line, do not reach the
        // pitch column, and substr throws when it starts past the end.
        if (line.size() < 22 || line.substr(8, 2) == "00" || line.substr(20, 2) == "00") continue;
        EXPECT_EQ(line.substr(20, 2), "31") << line;
        voiced++;
    }
    EXPECT_GT(voiced, 0);
    // Frame text is written in the chip's layout and reads back as the same frames.
    ASSERT_EQ(run("transform hello.lpc o.frames --chip cd2801 --monotone 31"), 0);
    std::string text;
    ASSERT_EQ(run("list o.frames --chip cd2801", nullptr, &text), 0);
    // `out` is the listing of the binary chain made with the same options, so both formats must
    // hold identical frames.
    EXPECT_EQ(text, out);
}
