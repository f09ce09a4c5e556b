// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli against files that are not what they should be.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// As with any run through the shell, a program killed by a signal does not show up as a normal
// status of its own; -1 stands for a shell that did not exit normally.
struct Result {
    int status;
    std::string out, err;
};

class CliHostile : public ::testing::Test {
  protected:
    TempDir temp;
    // This refers into temp and so has to be declared after it.
    const fs::path& dir = temp.path;
    // The unprivileged runs work in the folder too.
    void SetUp() override { ::chmod(dir.c_str(), 0777); }
    fs::path put(const std::string& name, const std::string& bytes) {
        // The stream closes at the end of this statement. The mode set next does not depend on the
        // umask, so another user can read the file.
        std::ofstream(dir / name, std::ios::binary) << bytes;
        ::chmod((dir / name).c_str(), 0644);
        return dir / name;
    }
    // `before` goes in front of the program: a time limit, a memory limit.
    Result run(const std::string& args, bool unprivileged = false, const std::string& before = "") {
        // Standard input is not redirected here, so args may bring a redirection of their own,
        // such as </dev/zero.
        std::string cmd = before + "'" BRANTHOLM_CLI "' " + args;
        if (unprivileged) cmd = as_unprivileged(cmd);
        // The redirections are added outside the unprivileged command, so the test's own shell
        // opens o.txt and e.txt, whatever the other user may write. Their absolute paths do not
        // depend on the cd.
        cmd = "cd '" + dir.string() + "' && " + cmd + " >'" + (dir / "o.txt").string() + "' 2>'" +
              (dir / "e.txt").string() + "'";
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "o.txt"), slurp(dir / "e.txt")};
    }
};

}  // namespace

TEST_F(CliHostile, EveryKindOfInputGivesAnAnswer) {
    fs::create_directory(dir / "a folder");
    put("empty.lpc", "");
    put("one.lpc", "\x05");
    put("big.lpc", std::string(70000, '\x5a'));
    // Six bytes are 48 bits, two short of a whole voiced frame; info still counts that frame.
    put("nostop.lpc", "\xa9\x30\xd3\x23\xab\x9d");
    // A silence frame takes 4 bits, so these bytes could hold 131,072 of them. Reading stops at
    // 65,536 frames, the count expected below.
    put("zeros.lpc", std::string(65536, '\0'));
    // Four set bits are the stop code, so this chain ends before its first frame.
    put("ones.lpc", std::string(65536, '\xff'));
    put("voix d'été.lpc", "\xa9\x30\xd3\x23\xab\x9d\xfe");
    // The file names go into a shell command as they stand, so they carry their own quotes: double
    // ones where the name has an apostrophe in it.
    struct Case {
        std::string file;
        int status;
        std::string out, err;  // expected to be found in the outputs
    } cases[] = {
        {"missing.lpc", 1, "", "missing.lpc: No such file or directory"},
        {"'a folder'", 1, "", "a folder: Is a directory"},
        {"empty.lpc", 0, "frames: 0\n", ""},
        {"one.lpc", 0, "bytes: 1\n", ""},
        {"big.lpc", 0, "bytes: 65536\n", "holds 70000 bytes; only the first 65536 are read"},
        {"nostop.lpc", 0, "frames: 1\n", ""},
        {"zeros.lpc", 0, "frames: 65536\n", ""},
        {"ones.lpc", 0, "frames: 0\n", ""},
        {"\"voix d'été.lpc\"", 0, "frames: 1\n", ""},
    };
    for (const Case& c : cases) {
        Result r = run("info " + c.file);
        EXPECT_EQ(r.status, c.status) << c.file << r.err;
        // An empty string is found in any text, so an empty column in the table asks nothing of
        // that output.
        EXPECT_NE(r.out.find(c.out), std::string::npos) << c.file << ": " << r.out;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.file << ": " << r.err;
        // Every file also lists, normalizes and renders, or fails the same way.
        for (std::string cmd : {"list " + c.file, "normalize " + c.file + " out.lpc", "render " + c.file + " out.wav"})
            EXPECT_EQ(run(cmd).status, c.status) << cmd;
    }
    // The normalized chain of 65,536 silence frames still fits, with its stop code.
    ASSERT_EQ(run("normalize zeros.lpc z.lpc").status, 0);
    // 65,536 frames of 4 bits fill 32,768 bytes, and the stop code needs one more.
    EXPECT_EQ(fs::file_size(dir / "z.lpc"), 32769u);
}

TEST_F(CliHostile, AnUnreadableFileIsRefused) {
    fs::path secret = put("secret.lpc", "\xff");
    ::chmod(secret.c_str(), 0000);
    // Mode 0000 does not keep root from reading, so the program must run as another user for the
    // refusal to happen.
    Result r = run("info secret.lpc", true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brantholm-cli: secret.lpc: Permission denied\n");
}

TEST_F(CliHostile, ASaveIntoAReadOnlyFolderLeavesTheOldFile) {
    fs::path in = put("in.lpc", "\xa9\x30\xd3\x23\xab\x9d\xfe\x00");
    fs::create_directory(dir / "locked");
    fs::path old = dir / "locked" / "out.lpc";
    // The old file is made writable for everyone while its folder is not, so the refusal comes
    // from the folder, where a replacement would have to be created.
    std::ofstream(old) << "old";
    ::chmod(old.c_str(), 0666);
    ::chmod((dir / "locked").c_str(), 0555);
    Result r = run("normalize in.lpc locked/out.lpc", true);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brantholm-cli: locked/out.lpc: Permission denied\n");
    EXPECT_EQ(slurp(old), "old");
    // Only out.lpc may be in the folder; a second entry would be a leftover of the failed save.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "locked"), fs::directory_iterator()), 1);
}

TEST_F(CliHostile, AFullDiskLeavesTheOldFile) {
    SmallDisk disk(64);
    if (!disk.ready) GTEST_SKIP() << "cannot mount a small file system here";
    fs::path old = disk.path / "out.lpc";
    std::ofstream(old) << "old";
    {
        // The inner block closes the filler before the program runs. The loop ends when a write
        // fails or no space is left, whichever comes first.
        std::ofstream filler(disk.path / "filler", std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && fs::space(disk.path).available > 0) {
        }
    }
    // These are 65,536 silence frames, which normalize to 32,769 bytes, so the output cannot slip
    // into a small remaining gap.
    fs::path in = put("in.lpc", std::string(32768, '\0'));
    Result r = run("normalize in.lpc '" + old.string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brantholm-cli: " + old.string() + ": No space left on device\n");
    EXPECT_EQ(slurp(old), "old");
    // And on a file system mounted read-only, root included.
    fs::remove(disk.path / "filler");
    // The filler is removed first so that space is free again and the error can only come from the
    // read-only mount.
    ASSERT_TRUE(disk.make_read_only());
    r = run("normalize in.lpc '" + old.string() + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brantholm-cli: " + old.string() + ": Read-only file system\n");
    EXPECT_EQ(slurp(old), "old");
}

TEST_F(CliHostile, ASaveOverAFileHeldOpenReplacesItWhole) {
    fs::path in = put("in.lpc", "\xa9\x30\xd3\x23\xab\x9d\xfe\x00");
    fs::path target = put("held.lpc", "old bytes");
    // Opened before the save, this stream stays tied to the old file even after the name points to
    // a new one. Writing into the existing file instead would change what it reads below.
    std::ifstream holder(target, std::ios::binary);  // another program reading it
    ASSERT_EQ(run("normalize in.lpc held.lpc").status, 0);
    EXPECT_EQ(slurp(target), "\xa9\x30\xd3\x23\xab\x9d\xfe");
    // The reader keeps the old contents it opened.
    std::string seen{std::istreambuf_iterator<char>(holder), {}};
    EXPECT_EQ(seen, "old bytes");
}

TEST_F(CliHostile, InputsThatNeverEndOrNeverComeAreNotWaitedOn) {
    // Opening a FIFO for reading normally blocks until a writer comes, so the program has to
    // notice the file's type to give an answer at all.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0666), 0);  // no writer ever opens it
    put("words.txt", "hello\n");
    put("v.lpc", "\xa9\x30\xd3\x23\xab\x9d\xfe");
    struct Case {
        std::string args;
        int status;
        std::string err;  // found in the messages
    } cases[] = {
        {"encode pipe out.lpc", 1, "brantholm-cli: pipe: Not a regular file\n"},
        {"say --from-file pipe --all out", 1, "brantholm-cli: pipe: Not a regular file\n"},
        {"info pipe", 1, "brantholm-cli: pipe: Not a regular file\n"},
        // An endless standard input is read as far as a text can be long, no further.
        {"encode - out.lpc </dev/zero", 1, "brantholm-cli: -: "},
        {"list - </dev/zero", 0, "standard input holds more than 67108864 bytes; only the first 65536 are read"},
    };
    // A command that hangs fails the status check with 124 instead of blocking the whole test run.
    for (const Case& c : cases) {
        // The shell's `timeout` ends a command that waits: status 124.
        Result r = run(c.args, false, "timeout 30 ");
        EXPECT_EQ(r.status, c.status) << c.args << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.args << ": " << r.err;
    }
    // The refused commands must not leave an output file or folder behind.
    EXPECT_FALSE(fs::exists(dir / "out.lpc"));
    EXPECT_FALSE(fs::exists(dir / "out"));
}

TEST_F(CliHostile, RunningOutOfMemoryEndsWithOneLine) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
    // 60 MB of C text: more than the 150 MB of address space leave room to read.
    std::string text = "const unsigned char w[] = {";
    // The space is reserved once so that the string does not have to be reallocated and copied
    // while it grows. The finished text is 60,000,009 characters long, within the reserve.
    text.reserve(60'000'100);
    while (text.size() < 60'000'000) text += "0x00,";
    text += "0x00};\n";
    put("vocab.cpp", text);
    text.clear();
    // clear() alone keeps the capacity; this asks for the 60 MB to be given back before the
    // commands start.
    text.shrink_to_fit();
    for (std::string cmd : {"words vocab.cpp", "info vocab.cpp", "convert vocab.cpp out.lpc"}) {
        // ulimit counts in units of 1024 bytes and acts in the shell started for this command, so
        // the test process itself is not limited.
        Result r = run(cmd, false, "ulimit -v 150000; ");
        EXPECT_EQ(r.status, 1) << cmd;
        // The exact text shows that the failure is caught and reported. An uncaught std::bad_alloc
        // would end the program by a signal, with another message and not with status 1.
        EXPECT_EQ(r.err, "brantholm-cli: not enough memory\n") << cmd;
    }
    EXPECT_FALSE(fs::exists(dir / "out.lpc"));
}

TEST_F(CliHostile, AnEncodingShortOfMemoryWritesTheChainOnlyWhenItSucceeds) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than the limit";
#endif
    // Seven seconds of speech: a chain rendered, its samples said seven times over.
    ASSERT_EQ(run("render '" BRANTHOLM_LPC "/hello.lpc' once.wav").status, 0);
    const std::string once = slurp(dir / "once.wav");
    ASSERT_GT(once.size(), 44u);
    std::string data;
    for (int i = 0; i < 7; i++) data += once.substr(44);
    auto le32 = [](uint32_t v) {
        return std::string{static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                           static_cast<char>(v >> 24)};
    };
    put("long.wav", "RIFF" + le32(static_cast<uint32_t>(36 + data.size())) + once.substr(8, 32) +
                        le32(static_cast<uint32_t>(data.size())) + data);
    // Limits at which the encoding, its summary or its estimate run short: whatever the
    // end, the chain is on disk exactly when the command says it succeeded.
    for (int limit = 100000; limit <= 128000; limit += 4000) {
        SCOPED_TRACE(limit);
        fs::remove(dir / "out.lpc");
        Result r = run("encode long.wav out.lpc", false, "ulimit -v " + std::to_string(limit) + "; ");
        EXPECT_EQ(fs::exists(dir / "out.lpc"), r.status == 0) << r.status << ": " << r.err;
    }
}
