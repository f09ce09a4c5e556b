// SPDX-License-Identifier: GPL-3.0-or-later
// A test that runs brantholm-cli in a folder of its own: files put there by name, the
// command's status and what it printed on each stream.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/wait.h>

#include "tests/support/temp_dir.h"

struct CliResult {
    int status;
    std::string out, err;
};

class CliFolder : public ::testing::Test {
  protected:
    TempDir temp;
    const std::filesystem::path& dir = temp.path;
    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    std::string get(const std::string& name) { return slurp(dir / name); }
    // `args` as a shell would split them, run in the folder with no input.
    CliResult run(const std::string& args) {
        std::string cmd = "cd '" + dir.string() + "' && '" BRANTHOLM_CLI "' " + args + " </dev/null >o.txt 2>e.txt";
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, get("o.txt"), get("e.txt")};
    }
};
