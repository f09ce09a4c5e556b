// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/window_services.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

// Checks two Windows-style calls against the running Linux process and a temporary folder. The
// module name must match /proc/self/exe, with buffers tried around the exact fit, and the
// attributes must tell folders, files and absent paths apart.
TEST(Process, ModuleFileNameIsTheRunningProgram) {
    char path[4096];
    DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(std::string(path, n), fs::canonical("/proc/self/exe").string());
    EXPECT_EQ(path[n], '\0');
    // A buffer without room for the whole path and its zero gets nothing.
    char small[8] = "kept";
    EXPECT_EQ(GetModuleFileNameA(nullptr, small, sizeof small), 0u);
    // The path has n characters and a zero: n bytes are one too few, and n + 1 just fit.
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, n), 0u);
    EXPECT_EQ(GetModuleFileNameA(nullptr, path, n + 1), n);
    // Only the program itself is known.
    int other = 0;
    EXPECT_EQ(GetModuleFileNameA(&other, path, sizeof path), 0u);
}

TEST(Process, FileAttributesTellFoldersFromFiles) {
    TempDir tmp;
    fs::create_directory(tmp.path / "folder");
    // The unnamed stream closes at the end of this statement, so the file is complete before it is
    // looked up.
    std::ofstream(tmp.path / "file") << "x";
    fs::create_symlink(tmp.path / "folder", tmp.path / "link");
    struct Case {
        fs::path path;
        DWORD attributes;
    } cases[] = {
        {tmp.path / "folder", FILE_ATTRIBUTE_DIRECTORY},
        {tmp.path / "link", FILE_ATTRIBUTE_DIRECTORY},  // links are followed
        {tmp.path / "file", FILE_ATTRIBUTE_NORMAL},
        {tmp.path / "missing", INVALID_FILE_ATTRIBUTES},
        {"", INVALID_FILE_ATTRIBUTES},
    };
    for (const Case& c : cases) EXPECT_EQ(GetFileAttributesA(c.path.c_str()), c.attributes) << c.path;
}
