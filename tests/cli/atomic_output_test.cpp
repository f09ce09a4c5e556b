// SPDX-License-Identifier: GPL-3.0-or-later
// A list of outputs killed at every step: the next write removes the temporary files and
// second names it left, and nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include "chain/chain_file_io.h"
#include "cli/atomic_output.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

int kill_at = 0;

std::vector<std::string> names_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

}  // namespace

TEST(AtomicOutput, TheNextWriteRemovesWhatAKilledListLeftAndNoFileOfTheUsers) {
    TempDir dir, state;
    ::setenv("XDG_STATE_HOME", state.path.c_str(), 1);
    const fs::path out = dir.path / "out";
    fs::create_directory(out);
    // Files of the user's named like temporary files, old and new, and one of the writers'
    // names that no record of a write names.
    const std::vector<std::string> users = {"trip.bhutan99", "minutes.bh2024Q3", "notes.bhistory", "w1.lpc.bhAb12Cd",
                                            ".w2.lpc.brantholm-tmp.Ab12Cd", ".w1.lpc.brantholm-old.x1y2z3"};
    for (const std::string& name : users) put(out / name, "the user's");
    // w3.lpc is new: there or not, as the kill came before or after its rename.
    std::vector<std::string> expected = users;
    for (const char* name : {"w1.lpc", "w2.lpc"}) expected.push_back(name);
    std::sort(expected.begin(), expected.end());
    std::vector<OutputFile> files;
    for (const char* name : {"w1.lpc", "w2.lpc", "w3.lpc"}) files.push_back({(out / name).string(), "new"});
    int kills = 0;
    for (int step = 1;; step++) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        put(out / "w1.lpc", "old w1");
        put(out / "w2.lpc", "old w2");
        fs::remove(out / "w3.lpc");
        pid_t pid = ::fork();
        if (pid == 0) {
            kill_at = step;
            file_write_probe = {0, [](int at) {
                                    if (at == kill_at) ::raise(SIGKILL);
                                }};
            std::string failed, reason;
            ::_exit(write_files_atomically(files, &failed, &reason) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        bool killed = WIFSIGNALED(status);
        // Another write, elsewhere, cleans up after it.
        std::string failed, reason;
        ASSERT_TRUE(write_files_atomically({{(dir.path / "other.lpc").string(), "x"}}, &failed, &reason)) << reason;
        std::vector<std::string> names = names_in(out);
        names.erase(std::remove(names.begin(), names.end(), "w3.lpc"), names.end());
        EXPECT_EQ(names, expected);
        for (const std::string& name : users) EXPECT_EQ(slurp(out / name), "the user's") << name;
        for (const char* name : {"w1.lpc", "w2.lpc"}) {
            std::string now = slurp(out / name);
            EXPECT_TRUE(now == "new" || now == "old " + std::string(name).substr(0, 2)) << name << ": " << now;
        }
        if (!killed) {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            break;
        }
        kills++;
    }
    EXPECT_GE(kills, 6);  // three staged, two second names, renames
    // What is left of the records is this process's own, with nothing in it.
    EXPECT_EQ(names_in(state.path / "brantholm" / "written").size(), 1u);
    for (const auto& record : fs::directory_iterator(state.path / "brantholm" / "written"))
        EXPECT_EQ(fs::file_size(record.path()), 0u);
}

TEST(AtomicOutput, AWriterKilledAsItsTemporaryFileAppearsLeavesNothingBehind) {
    // Killed the moment the temporary file has its name: the next write finds it in the
    // killed process's record and removes it, for one file and for a list.
    TempDir dir, state;
    ::setenv("XDG_STATE_HOME", state.path.c_str(), 1);
    const std::vector<std::vector<OutputFile>> writes = {
        {{(dir.path / "one.lpc").string(), "new"}},
        {{(dir.path / "a.lpc").string(), "new"}, {(dir.path / "b.lpc").string(), "new"}},
    };
    for (const std::vector<OutputFile>& files : writes) {
        SCOPED_TRACE(files.size());
        pid_t pid = ::fork();
        if (pid == 0) {
            file_write_probe.temp_named = [] { ::raise(SIGKILL); };
            std::string failed, reason;
            ::_exit(write_files_atomically(files, &failed, &reason) ? 0 : 1);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));
        std::string failed, reason;
        ASSERT_TRUE(write_files_atomically({{(state.path / "other.lpc").string(), "x"}}, &failed, &reason)) << reason;
        EXPECT_EQ(names_in(dir.path), std::vector<std::string>{});
    }
}
