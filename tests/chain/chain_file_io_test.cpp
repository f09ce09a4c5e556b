// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <sys/stat.h>
#include <unistd.h>

#include "chain/chain_file_io.h"
#include "tests/support/temp_dir.h"
#include "tests/support/small_disk.h"

namespace fs = std::filesystem;

namespace {

void write_file(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

}  // namespace

// A file larger than the buffer is no failure: count tells the bytes stored, size the length of
// the whole file, and a caller sees the cut by comparing them.
TEST(ChainFileIo, ReadsUpToTheCapacityAndTellsTheSize) {
    TempDir dir;
    write_file(dir.path / "big.lpc", std::string(70000, 'x'));
    uint8_t buf[65536];
    int count = 0;
    int64_t size = 0;
    char reason[FILE_REASON_SIZE];
    ASSERT_TRUE(chain_file_read((dir.path / "big.lpc").c_str(), buf, 65536, &count, &size, reason));
    EXPECT_EQ(count, 65536);
    EXPECT_EQ(size, 70000);
}

TEST(ChainFileIo, FailuresNameTheReasonAndLeaveTheBufferAlone) {
    TempDir dir;
    uint8_t buf[4] = {1, 2, 3, 4};
    // Values no successful read would give, so an output written on a failure shows up below.
    int count = -1;
    int64_t size = -1;
    char reason[FILE_REASON_SIZE];
    EXPECT_FALSE(chain_file_read((dir.path / "missing").c_str(), buf, 4, &count, &size, reason));
    EXPECT_STREQ(reason, "No such file or directory");
    // A folder exists and may be opened for reading, so it is a separate case from a missing path
    // and has its own reason.
    EXPECT_FALSE(chain_file_read(dir.path.c_str(), buf, 4, &count, &size, reason));
    EXPECT_STREQ(reason, "Is a directory");
    EXPECT_EQ(buf[0], 1);
    EXPECT_EQ(count, -1);
}

TEST(ChainFileIo, WriteReplacesTheFileWhole) {
    TempDir dir;
    // The space and the non-ASCII letter check that the path is passed on unchanged.
    fs::path target = dir.path / "a chaîne.lpc";
    // Longer than the three new bytes, so a write that didn't cut the file would leave a visible
    // tail.
    write_file(target, "old contents");
    ::chmod(target.c_str(), 0640);
    const uint8_t bytes[] = {0xa9, 0x30, 0xff};
    char reason[FILE_REASON_SIZE];
    ASSERT_TRUE(chain_file_write(target.c_str(), bytes, 3, reason));
    EXPECT_EQ(slurp(target), "\xa9\x30\xff");
    struct stat st {};
    ::stat(target.c_str(), &st);
    // The mask drops the file type bits. The old file's permissions must survive the replacement,
    // even though a newly created file would get its mode from the umask.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), 1);
}

TEST(ChainFileIo, AFailedWriteLeavesTheOldFile) {
    // A read-only file system stops root too; without the right to mount, a read-only
    // folder stops anyone else.
    SmallDisk disk(64);
    // Set to whichever folder can be made read-only here: the small disk if it was mounted,
    // otherwise the temporary folder, whose permissions bind only a user other than root.
    fs::path folder;
    TempDir dir;
    if (disk.ready) {
        folder = disk.path;
    } else if (::geteuid() != 0) {
        folder = dir.path;
    } else {
        GTEST_SKIP() << "root without the right to mount: nothing here is read-only";
    }
    fs::path target = folder / "kept.lpc";
    // The old file has to exist before the folder or disk is locked, since nothing can be created
    // there afterwards.
    write_file(target, "old");
    if (disk.ready) {
        ASSERT_TRUE(disk.make_read_only());
    } else {
        ::chmod(folder.c_str(), 0500);
    }
    const uint8_t bytes[] = {1};
    char reason[FILE_REASON_SIZE];
    EXPECT_FALSE(chain_file_write(target.c_str(), bytes, 1, reason));
    // The two ways of locking fail with different system errors, EROFS for the disk and EACCES for
    // the folder.
    EXPECT_STREQ(reason, disk.ready ? "Read-only file system" : "Permission denied");
    EXPECT_EQ(slurp(target), "old");
}

TEST(ChainFileIo, AWriteIntoAMissingFolderFails) {
    TempDir dir;
    const uint8_t bytes[] = {1};
    char reason[FILE_REASON_SIZE];
    // The missing parent folder is not created on the way.
    EXPECT_FALSE(chain_file_write((dir.path / "no" / "x.lpc").c_str(), bytes, 1, reason));
    EXPECT_STREQ(reason, "No such file or directory");
    // Here the target itself is an existing folder, which a write must not replace.
    EXPECT_FALSE(chain_file_write(dir.path.c_str(), bytes, 1, reason));
    EXPECT_STREQ(reason, "Is a directory");
}
