// SPDX-License-Identifier: GPL-3.0-or-later
// What brantholm-cli says when its output cannot go where it should, for names and values
// that are not what they seem, and how much it takes to read or write a great deal.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "formats/format_file.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out, err;
};

class CliMessages : public ::testing::Test {
  protected:
    TempDir temp;
    const fs::path& dir = temp.path;
    void SetUp() override { ::chmod(dir.c_str(), 0777); }
    fs::path put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return dir / name;
    }
    // `before` goes in front of the program (a limit); `out` is where its output goes.
    Result run(const std::string& args, const std::string& out = "", const std::string& before = "",
               bool unprivileged = false) {
        std::string o = out.empty() ? "'" + (dir / "o.txt").string() + "'" : out;
        std::string cmd = before + "'" BRANTHOLM_CLI "' " + args;
        if (unprivileged) cmd = as_unprivileged(cmd);
        cmd = "cd '" + dir.string() + "' && " + cmd + " </dev/null >" + o + " 2>'" + (dir / "e.txt").string() + "'";
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "o.txt"), slurp(dir / "e.txt")};
    }
};

// Bytes read by this process so far.
long long bytes_read() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return -1;
}

}  // namespace

TEST_F(CliMessages, AnOutputThatCannotBeWrittenIsSaidAndNoSummaryComesFirst) {
    put("w.lpc", "\xa9\x30\xd3\x23\xab\x9d\xfe");
    fs::create_directory(dir / "taken.lpc");
    struct Case {
        std::string args, out;
        bool unprivileged;
        std::string said;
    } cases[] = {
        {"list w.lpc", "/dev/full", false, "brantholm-cli: standard output: No space left on device\n"},
        {"words w.lpc", "/dev/full", false, "brantholm-cli: standard output: No space left on device\n"},
        {"info w.lpc", "/dev/full", false, "brantholm-cli: standard output: No space left on device\n"},
        // The summary of a chain comes only once it is written.
        {"say seven taken.lpc", "", false, "brantholm-cli: taken.lpc: Is a directory\n"},
        {"transform w.lpc taken.lpc --loudest", "", false, "brantholm-cli: taken.lpc: Is a directory\n"},
        {"transform w.lpc taken.lpc --fit --model chip", "", false, "brantholm-cli: taken.lpc: Is a directory\n"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args, c.out, "", c.unprivileged);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_EQ(r.err, c.said) << c.args;
    }
}

TEST_F(CliMessages, ControlCharactersOfANameAreWrittenAsEscapes) {
    // A name that clears the screen and writes a line of its own.
    Result r = run("info \"$(printf 'gone\\033[2J\\nbrantholm-cli: ok\\r.lpc')\"");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brantholm-cli: gone\\x1b[2J\\nbrantholm-cli: ok\\r.lpc: No such file or directory\n");
}

TEST_F(CliMessages, AShareOfClippingThatIsNotANumberIsRefused) {
    for (const char* value : {"nan", "inf", "-1", "101"}) {
        Result r = run(std::string("say seven s.lpc --allow-clip ") + value);
        EXPECT_NE(r.status, 0) << value;
        EXPECT_NE(r.err.find("--allow-clip"), std::string::npos) << value << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir / "s.lpc")) << value;
    }
}

TEST_F(CliMessages, AListOfManyFilesNeedsNoDescriptorPerFile) {
    // 300 chains with 64 descriptors at most, soft and hard.
    std::string text;
    for (int i = 1; i <= 300; i++)
        text += "const unsigned char w" + std::to_string(i) + "[] = {0xa9,0x30,0xd3,0x23,0xab,0x9d,0xfe};\n";
    put("vocab.c", text);
    Result r = run("convert vocab.c out --all", "", "ulimit -n 64 && ");
    EXPECT_EQ(r.status, 0) << r.err;
    size_t files = 0;
    for (auto it = fs::directory_iterator(dir / "out"); it != fs::directory_iterator(); ++it) files++;
    EXPECT_EQ(files, 300u);
}

TEST(FormatFile, AFileOverTheLimitIsReadNoFurtherThanThePartKept) {
    TempDir dir;
    fs::path big = dir.path / "big.lpc";
    std::ofstream(big) << "x";
    fs::resize_file(big, 300ll << 20);  // sparse: no room taken
    long long before = bytes_read();
    std::string content, reason;
    int64_t size = 0;
    ASSERT_TRUE(format_file_read(big.string(), &content, &size, &reason)) << reason;
    long long read = bytes_read() - before;
    EXPECT_EQ(size, 300ll << 20);
    EXPECT_EQ(content.size(), 65536u);
    EXPECT_LT(read, 1ll << 20);
}
