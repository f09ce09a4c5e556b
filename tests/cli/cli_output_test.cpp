// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli's outputs are whole or absent: a full disk, a target that cannot be replaced
// or a list that fails on one of its files leaves every old file as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out, err;
};

class CliOutput : public ::testing::Test {
  protected:
    TempDir temp;
    const fs::path& dir = temp.path;
    void SetUp() override { ::chmod(dir.c_str(), 0777); }
    fs::path put(const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
        ::chmod(path.c_str(), 0666);
        return path;
    }
    Result run(const std::string& args, bool unprivileged = false) {
        std::string cmd = "'" BRANTHOLM_CLI "' " + args;
        if (unprivileged) cmd = as_unprivileged(cmd);
        cmd = "cd '" + dir.string() + "' && " + cmd + " </dev/null >'" + (dir / "o.txt").string() + "' 2>'" +
              (dir / "e.txt").string() + "'";
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "o.txt"), slurp(dir / "e.txt")};
    }
    static std::vector<std::string> names_in(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

// Fills the small disk until not one more block fits.
void fill(const SmallDisk& disk) {
    std::ofstream filler(disk.path / "filler", std::ios::binary);
    std::string block(4096, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           fs::space(disk.path).available > 0) {
    }
}

// A C vocabulary of `count` chains named w1, w2, ... of `length` bytes each (voiced
// frames, then zeros).
std::string vocabulary(int count, int length) {
    std::string text;
    const char* voiced[] = {"0xa9", "0x30", "0xd3", "0x23", "0xab", "0x9d", "0xfe"};
    for (int i = 1; i <= count; i++) {
        text += "const unsigned char w" + std::to_string(i) + "[] = {";
        for (int b = 0; b < length; b++) text += std::string(b ? "," : "") + (b < 7 ? voiced[b] : "0x00");
        text += "};\n";
    }
    return text;
}

}  // namespace

TEST_F(CliOutput, RenderOnAFullDiskLeavesTheOldWav) {
    SmallDisk disk(64);
    if (!disk.ready) GTEST_SKIP() << "cannot mount a small file system here";
    fs::path old = put(disk.path / "out.wav", "old");
    fill(disk);
    put(dir / "long.lpc", std::string(2000, '\0'));  // 4000 silence frames: a WAV far larger than the disk
    Result r = run("render long.lpc '" + old.string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brantholm-cli: " + old.string() + ": No space left on device\n");
    EXPECT_EQ(slurp(old), "old");
    EXPECT_EQ(names_in(disk.path), (std::vector<std::string>{"filler", "out.wav"}));
}

TEST_F(CliOutput, ConvertAllWritesEveryFileOrNone) {
    put(dir / "vocab.c", vocabulary(3, 8));
    fs::create_directory(dir / "out");
    ::chmod((dir / "out").c_str(), 0777);
    put(dir / "out" / "w1.lpc", "old w1");
    struct Case {
        std::string name;
        std::function<void()> block;  // makes the target of w2 unwritable
        bool unprivileged;
        std::string message;
    } cases[] = {
        {"a folder in the way", [&] { fs::create_directory(dir / "out" / "w2.lpc"); }, false,
         "out/w2.lpc: Is a directory"},
        {"a read-only file", [&] { ::chmod(put(dir / "out" / "w2.lpc", "old w2").c_str(), 0444); }, true,
         "out/w2.lpc: Permission denied"},
    };
    for (const Case& c : cases) {
        c.block();
        Result r = run("convert vocab.c out --all", c.unprivileged);
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, "brantholm-cli: " + c.message + "\n") << c.name;
        EXPECT_EQ(slurp(dir / "out" / "w1.lpc"), "old w1") << c.name;
        EXPECT_EQ(names_in(dir / "out"), (std::vector<std::string>{"w1.lpc", "w2.lpc"})) << c.name;
        fs::remove_all(dir / "out" / "w2.lpc");
    }
    // Unblocked, all three are written.
    ASSERT_EQ(run("convert vocab.c out --all").status, 0);
    EXPECT_EQ(names_in(dir / "out"), (std::vector<std::string>{"w1.lpc", "w2.lpc", "w3.lpc"}));
    EXPECT_EQ(slurp(dir / "out" / "w1.lpc"), std::string("\xa9\x30\xd3\x23\xab\x9d\xfe\x00", 8));
}

TEST_F(CliOutput, ConvertAllOntoAFullDiskWritesNothing) {
    SmallDisk disk(64);
    if (!disk.ready) GTEST_SKIP() << "cannot mount a small file system here";
    // Three chains of 24,000 bytes: two fit on the disk, the third does not.
    put(dir / "vocab.c", vocabulary(3, 24000));
    put(disk.path / "w1.lpc", "old w1");
    Result r = run("convert vocab.c '" + disk.path.string() + "' --all");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brantholm-cli: " + (disk.path / "w3.lpc").string() + ": No space left on device\n");
    EXPECT_EQ(names_in(disk.path), (std::vector<std::string>{"w1.lpc"}));
    EXPECT_EQ(slurp(disk.path / "w1.lpc"), "old w1");
    // A folder made for the list goes again when the list fails.
    r = run("convert vocab.c '" + (disk.path / "new").string() + "' --all");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(names_in(disk.path), (std::vector<std::string>{"w1.lpc"}));
}

TEST_F(CliOutput, ARenameThatFailsMidwayPutsTheOldFilesBack) {
    put(dir / "vocab.c", vocabulary(3, 8));
    fs::create_directory(dir / "out");
    put(dir / "out" / "w1.lpc", "old w1");
    // The third target is a mount point: it is read and written like any file, but no
    // rename replaces it (EBUSY), after the first two are renamed into place.
    put(dir / "out" / "w3.lpc", "old w3");
    put(dir / "cover", "cover");
    if (::mount((dir / "cover").c_str(), (dir / "out" / "w3.lpc").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "cannot bind-mount here";
    Result r = run("convert vocab.c out --all");
    ::umount((dir / "out" / "w3.lpc").c_str());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brantholm-cli: out/w3.lpc: Device or resource busy\n");
    EXPECT_EQ(slurp(dir / "out" / "w1.lpc"), "old w1");
    EXPECT_EQ(slurp(dir / "out" / "w3.lpc"), "old w3");
    EXPECT_EQ(slurp(dir / "cover"), "cover");
    // The new second file is gone again, and so are the temporary files and second names.
    EXPECT_EQ(names_in(dir / "out"), (std::vector<std::string>{"w1.lpc", "w3.lpc"}));
}

TEST_F(CliOutput, ConvertAllLeavesEveryFileItDidNotMake) {
    // Named as temporary files were once named, held locked or not, or as the writers name
    // theirs now but with no record of a write of the program's: none is the CLI's to remove.
    put(dir / "vocab.c", vocabulary(2, 8));
    fs::create_directory(dir / "out");
    ::setenv("XDG_STATE_HOME", (dir / "state").c_str(), 1);
    const std::vector<std::string> others = {"w1.lpc.bhAb12Cd", "gone.lpc.bh000000", "w2.lpc.bhLocked", "notes.bh12",
                                             "trip.bhutan99", "minutes.bh2024Q3", "notes.bhistory",
                                             ".w1.lpc.brantholm-tmp.Ab12Cd"};
    for (const std::string& name : others) put(dir / "out" / name, "kept");
    int held = ::open((dir / "out" / "w2.lpc.bhLocked").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    Result r = run("convert vocab.c out --all");
    ::close(held);
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(r.status, 0) << r.err;
    std::vector<std::string> expected = others;
    expected.push_back("w1.lpc");
    expected.push_back("w2.lpc");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names_in(dir / "out"), expected);
    for (const std::string& name : others) EXPECT_EQ(slurp(dir / "out" / name), "kept") << name;
}
