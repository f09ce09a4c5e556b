// SPDX-License-Identifier: GPL-3.0-or-later
// Writes killed at every step: the file is old or new whole once the start-up recovery
// has run, a recovery copy or temporary file is never left behind for good, and hard
// links stay links.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "chain/chain_file_io.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

int kill_at = 0;

void kill_here(int step) {
    if (step == kill_at) ::raise(SIGKILL);
}

void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

std::string pattern(char first, size_t n) {
    std::string s(n, ' ');
    for (size_t i = 0; i < n; i++) s[i] = static_cast<char>(first + i % 23);
    return s;
}

// Runs `write` in a child killed at its step `step`; true when it was killed (false: it
// ran to its end, the step is past the last).
template <class Write>
bool killed_at(int step, Write write) {
    pid_t pid = ::fork();
    if (pid == 0) {
        kill_at = step;
        file_write_probe = {7, kill_here};
        write();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

size_t files_in(const fs::path& folder) {
    size_t n = 0;
    std::error_code ec;
    for (auto it = fs::directory_iterator(folder, ec); !ec && it != fs::directory_iterator(); ++it) n++;
    return n;
}

}  // namespace

class KilledWrite : public ::testing::Test {
  protected:
    TempDir dir;
    TempDir state;
    void SetUp() override { ::setenv("XDG_STATE_HOME", state.path.c_str(), 1); }
};

TEST_F(KilledWrite, InPlaceRewriteIsOldOrNewAfterRecoveryAtEveryStep) {
    // Shorter and longer than the old content: the cut and the growth are both in the write.
    for (size_t new_size : {40u, 300u}) {
        fs::path target = dir.path / "vocab.c";
        fs::path link = dir.path / "link.c";
        const std::string old_text = pattern('a', 120), new_text = pattern('A', new_size);
        int step = 1;
        int kills = 0, part_new = 0;
        for (;; step++) {
            SCOPED_TRACE("size " + std::to_string(new_size) + ", killed at step " + std::to_string(step));
            fs::remove(link);
            put(target, old_text);
            fs::create_hard_link(target, link);
            bool killed = killed_at(step, [&] {
                char reason[FILE_REASON_SIZE];
                chain_file_write_in_place(target.c_str(), reinterpret_cast<const uint8_t*>(new_text.data()),
                                          static_cast<int>(new_text.size()), reason);
            });
            std::string on_disk = slurp(target);
            if (on_disk != old_text && on_disk != new_text) part_new++;
            std::vector<RecoveredFile> recovered = chain_file_recover();
            std::string after = slurp(target);
            EXPECT_TRUE(after == old_text || after == new_text) << after.size() << " bytes";
            EXPECT_EQ(slurp(link), after);
            struct stat st {};
            ::stat(target.c_str(), &st);
            EXPECT_EQ(st.st_nlink, 2u);
            EXPECT_EQ(files_in(fs::path(chain_recovery_folder())), 0u);
            for (const RecoveredFile& f : recovered) EXPECT_TRUE(f.restored) << f.reason;
            if (!killed) {
                EXPECT_EQ(after, new_text);
                break;
            }
            kills++;
        }
        // The write went through many steps, and some kills left the file itself part new.
        EXPECT_GT(kills, 10);
        EXPECT_GT(part_new, 2);
    }
}

TEST_F(KilledWrite, ReplacingWriteIsOldOrNewAndTheNextWriteRemovesItsTemporaryFile) {
    fs::path target = dir.path / "word.lpc";
    const std::string old_text = pattern('a', 100), new_text = pattern('A', 200);
    put(dir.path / "notes.backup", "a file of the user's, named like a temporary one");
    put(dir.path / "word.lpc.XXXXXX", "another program's temporary file");
    int kills = 0;
    for (int step = 1;; step++) {
        SCOPED_TRACE("killed at step " + std::to_string(step));
        put(target, old_text);
        bool killed = killed_at(step, [&] {
            char reason[FILE_REASON_SIZE];
            chain_file_write(target.c_str(), reinterpret_cast<const uint8_t*>(new_text.data()),
                             static_cast<int>(new_text.size()), reason);
        });
        std::string after = slurp(target);
        EXPECT_TRUE(after == old_text || after == new_text) << after.size() << " bytes";
        // A write to the folder (another file) removes what the killed one left, and only that.
        const uint8_t one = 1;
        char reason[FILE_REASON_SIZE];
        ASSERT_TRUE(chain_file_write((dir.path / "other.lpc").c_str(), &one, 1, reason)) << reason;
        EXPECT_EQ(files_in(dir.path), 4u);  // word.lpc, other.lpc and the two files of others
        if (!killed) break;
        kills++;
    }
    EXPECT_GT(kills, 5);
    EXPECT_TRUE(fs::exists(dir.path / "notes.backup"));
    EXPECT_TRUE(fs::exists(dir.path / "word.lpc.XXXXXX"));
}

TEST_F(KilledWrite, AWriteInProgressKeepsItsTemporaryFileAndItsRecoveryCopy) {
    // A child stopped in the middle of each write holds its files: another process's
    // write and start-up recovery leave them alone, and the child then finishes.
    for (bool in_place : {false, true}) {
        SCOPED_TRACE(in_place ? "in place" : "replacing");
        fs::path target = dir.path / "held.lpc";
        put(target, "old");
        int ready[2], go[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        pid_t pid = ::fork();
        if (pid == 0) {
            static int r, g;
            r = ready[1];
            g = go[0];
            file_write_probe = {2, [](int step) {
                                    if (step != 2) return;
                                    char c = 0;
                                    if (::write(r, &c, 1) != 1 || ::read(g, &c, 1) != 1) ::_exit(3);
                                }};
            std::string text = "the new content";
            char reason[FILE_REASON_SIZE];
            bool ok = in_place ? chain_file_write_in_place(target.c_str(), reinterpret_cast<const uint8_t*>(text.data()),
                                                           static_cast<int>(text.size()), reason)
                               : chain_file_write(target.c_str(), reinterpret_cast<const uint8_t*>(text.data()),
                                                  static_cast<int>(text.size()), reason);
            ::_exit(ok ? 0 : 1);
        }
        char c = 0;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        const uint8_t one = 1;
        char reason[FILE_REASON_SIZE];
        ASSERT_TRUE(chain_file_write((dir.path / "other.lpc").c_str(), &one, 1, reason));
        EXPECT_TRUE(chain_file_recover().empty());
        ASSERT_EQ(::write(go[1], &c, 1), 1);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(slurp(target), "the new content");
        for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
    }
}

TEST_F(KilledWrite, InPlaceWriteWithoutARecoveryFolderIsRefusedAndChangesNothing) {
    fs::path target = dir.path / "a.lpc";
    put(target, "old");
    put(state.path / "brantholm", "a file where the folder should be");
    const uint8_t bytes[] = {1, 2, 3};
    char reason[FILE_REASON_SIZE];
    EXPECT_FALSE(chain_file_write_in_place(target.c_str(), bytes, 3, reason));
    EXPECT_NE(std::string(reason).find("cup"), std::string::npos) << reason;
    EXPECT_EQ(slurp(target), "old");
}
