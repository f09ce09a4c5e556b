// SPDX-License-Identifier: GPL-3.0-or-later
// The installed program: the build installed into a temporary DESTDIR under /usr, and
// shell commands run on it.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <set>
#include <string>

#include <sys/wait.h>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

struct Shell {
    int status;
    std::string out;  // standard output and standard error
};

// Runs a shell command line.
inline Shell sh(const std::string& command) {
    std::string full = "(" + command + ") 2>&1";
    FILE* pipe = ::popen(full.c_str(), "r");
    if (pipe == nullptr) return {-1, "popen failed"};
    std::string out;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
    int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

// A path as one shell word.
inline std::string q(const fs::path& path) {
    std::string word = "'";
    for (char c : path.string()) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

// Relative paths of every file below root that is not a folder.
inline std::set<std::string> files_below(const fs::path& root) {
    std::set<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (!entry.is_directory()) out.insert(fs::relative(entry.path(), root).string());
    return out;
}

inline constexpr bool WITH_GUI = BRANTHOLM_WITH_GUI;

// Every file an install puts under the prefix, as the build and the demo chains say.
inline std::set<std::string> expected_files() {
    std::set<std::string> out = {
        "bin/brantholm-cli",
        "share/man/man1/brantholm-cli.1.gz",
        "share/mime/packages/brantholm.xml",
        "share/doc/brantholm/changelog.gz",
        "share/doc/brantholm/changelog.Debian.gz",
        "share/doc/brantholm/copyright",
    };
    for (const auto& entry : fs::directory_iterator(fs::path(BRANTHOLM_SOURCE_DIR) / "lpc"))
        if (entry.path().extension() == ".lpc")
            out.insert("share/brantholm/lpc/" + entry.path().filename().string());
    if (WITH_GUI) {
        out.insert({"bin/brantholm", "share/applications/brantholm.desktop", "share/man/man1/brantholm.1.gz",
                    "share/icons/hicolor/scalable/apps/brantholm.svg"});
        for (int size : {16, 24, 32, 48, 64, 128, 256})
            out.insert("share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) +
                       "/apps/brantholm.png");
    }
    return out;
}

// The build installed with DESTDIR=<temp>/root and the prefix /usr, as a package has it.
class Installed : public ::testing::Test {
  protected:
    TempDir temp;
    fs::path root = temp.path / "root";
    fs::path usr = root / "usr";

    void SetUp() override {
        Shell r = sh("DESTDIR=" + q(root) + " " + q(CMAKE_COMMAND_PATH) + " --install " + q(BRANTHOLM_BUILD_DIR) +
                   " --prefix /usr");
        ASSERT_EQ(r.status, 0) << r.out;
    }
};
