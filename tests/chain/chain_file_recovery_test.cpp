// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up recovery of in-place saves, scenario by scenario: what happened to a file
// after a save began, what the next start then says, and the bytes the file holds after it.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "chain/chain_file_io.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Stages saves that are killed, refused, paused or overtaken by another write, then runs the
// recovery in this process as the next start would and compares bytes and outcomes. Each row's act
// gets a Scene, damages the file or the recovery folder, and returns the bytes to expect; the loop
// at the end prepares the file, runs act, recovers, checks and cleans up. Interrupted saves run in
// a forked child, which takes its file name, texts and pipe ends from globals, so these must be
// set before the fork.
std::string pattern(char first, size_t n) {
    std::string s(n, ' ');
    for (size_t i = 0; i < n; i++) s[i] = static_cast<char>(first + i % 23);
    return s;
}

// The three lengths differ (400, 600, 350) and so do the first characters, so a save of NEW1 must
// grow the file, one of NEW2 must shrink it, and a mix of two texts is told from either by plain
// comparison.
const std::string OLD = pattern('a', 400), NEW1 = pattern('A', 600), NEW2 = pattern('0', 350),
                  OTHER = "another program's content";

// Truncates and rewrites the same file, so its hard links stay; the temporary stream closes at the
// end of the statement, and the bytes can be read back at once.
void put(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

// A whole copy as the first version of the recovery wrote it: the path and the new bytes.
std::string first_version_copy(const std::string& path, const std::string& bytes) {
    std::string s = "BRANTHOLM RECOVERY 1\n" + std::to_string(path.size()) + "\n" + path + "\n" +
                    std::to_string(bytes.size()) + "\n" + bytes + "\n";
    // A 64-bit FNV-1a over all that precedes the sum, the newline after the bytes included. The
    // loop takes unsigned char because a sign-extended byte would flip the upper bits of the hash.
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
    char sum[20];
    std::snprintf(sum, sizeof sum, "%016llx\n", static_cast<unsigned long long>(h));
    return s + sum;
}

bool save_in_place(const fs::path& path, const std::string& text, std::string* why = nullptr) {
    // Starts empty so that `why` gets a valid string even if the save writes no reason.
    char reason[FILE_REASON_SIZE] = "";
    bool ok = chain_file_write_in_place(path.c_str(), reinterpret_cast<const uint8_t*>(text.data()),
                                        static_cast<int>(text.size()), reason);
    if (why) *why = reason;
    return ok;
}

// The save in a child, which its step callback stops once the file holds part of the new
// bytes and part of the old: killed there, or paused until told to go on.
std::string watched_path, watched_old, watched_new;
int pause_ready = -1, pause_go = -1;
// Reads the file afresh at every step, so the stopping point depends on what the file holds and
// not on a step number, which could shift when the writer changes.
bool part_new() {
    std::string now = slurp(watched_path);
    return now != watched_old && now != watched_new;
}
void kill_when_part_new(int) {
    if (part_new()) ::raise(SIGKILL);
}
// Stops once only. The flag is set in the child's memory, so the parent's stays false and a later
// row's child can pause again. A broken pipe exits with 3, which fails the parent's check for exit
// status 0.
void pause_when_part_new(int) {
    static bool paused = false;
    if (paused || !part_new()) return;
    paused = true;
    char c = 0;
    if (::write(pause_ready, &c, 1) != 1 || ::read(pause_go, &c, 1) != 1) ::_exit(3);
}

pid_t save_in_child(const fs::path& path, const std::string& old_text, const std::string& text, void (*step)(int)) {
    watched_path = path;
    watched_old = old_text;
    watched_new = text;
    pid_t pid = ::fork();
    if (pid == 0) {
        // Set in the child alone: saves that the parent makes meanwhile run without this callback.
        file_write_probe = {16, step};
        ::_exit(save_in_place(path, text) ? 0 : 1);
    }
    return pid;
}

// Filled by position in the loop, so the order of the fields matters. It owns the small disk,
// which therefore lasts until the recovery and the checks of its row are over.
struct Scene {
    fs::path dir, state, file;
    std::unique_ptr<SmallDisk> disk;
    std::string torn;  // what a killed save left in the file

    fs::path recovery() const { return chain_recovery_folder(); }
    // A save of NEW1 killed halfway through the file.
    void killed_save() {
        pid_t pid = save_in_child(file, slurp(file), NEW1, kill_when_part_new);
        int status = 0;
        ::waitpid(pid, &status, 0);
        torn = slurp(file);
        // A failed ASSERT leaves only this helper, and the row's act still goes on. A child that
        // finished its save without being caught part new exits normally and fails here.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the save was never part new";
        ASSERT_NE(torn, OLD);
        ASSERT_NE(torn, NEW1);
    }
    // The file on a small disk of its own.
    bool on_small_disk() {
        disk = std::make_unique<SmallDisk>(64);
        if (!disk->ready) return false;
        // Points the scene at the new file, so the loop's later checks read this one. The second
        // link has to be on the same disk, as hard links cannot cross file systems.
        file = disk->path / "word.lpc";
        put(file, OLD);
        fs::create_hard_link(file, disk->path / "link.lpc");
        return true;
    }
    fs::path only_copy() const {
        std::vector<fs::path> copies;
        for (const auto& e : fs::directory_iterator(recovery())) copies.push_back(e.path());
        // Records a failure without stopping, hence the empty path below instead of an index into
        // an empty list.
        EXPECT_EQ(copies.size(), 1u);
        return copies.empty() ? fs::path() : copies[0];
    }
};

// Fills the small disk until not one more block fits.
void fill(const SmallDisk& disk) {
    std::ofstream filler(disk.path / "filler", std::ios::binary);
    std::string block(1024, 'x');
    while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
           fs::space(disk.path).available > 0) {
    }
}

using Outcomes = std::vector<RecoveryOutcome>;

// One scenario: act runs first, then the recovery, whose reports are compared with `said`.
struct Row {
    std::string name;
    // Acts on `file` (holding OLD) and gives the bytes it must hold once the next start's
    // recovery has run; "" skips the row where it cannot be set up.
    std::function<std::string(Scene&)> act;
    // Empty means that the recovery must report nothing, because act left no save unsettled.
    Outcomes said;  // what that recovery reports, in order
};

}  // namespace

class Recovery : public ::testing::Test {
  protected:
    TempDir dir, state;
    void SetUp() override { ::setenv("XDG_STATE_HOME", state.path.c_str(), 1); }
};

TEST_F(Recovery, EveryScenarioEndsWithTheRightBytes) {
    const bool root = ::geteuid() == 0;
    const Row rows[] = {
        {"a crashed save alone is finished",
         [](Scene& s) {
             s.killed_save();
             return NEW1;
         },
         {RecoveryOutcome::restored}},
        {"a save refused on a full disk, then a good save",
         [](Scene& s) {
             // The explicit std::string keeps the lambda's return type the same as that of the
             // later return of a text constant.
             if (!s.on_small_disk()) return std::string();
             fill(*s.disk);
             std::string why;
             // The refusal has to come before the first byte changes: the file still holds all 400
             // old bytes, and no copy remains for a later recovery to act on.
             EXPECT_FALSE(save_in_place(s.file, pattern('A', 20000), &why));
             EXPECT_NE(why.find("No space"), std::string::npos) << why;
             EXPECT_EQ(slurp(s.file), OLD);
             EXPECT_TRUE(fs::is_empty(s.recovery())) << "a copy of a save that never touched the file";
             fs::remove(s.disk->path / "filler");
             EXPECT_TRUE(save_in_place(s.file, NEW2));
             return NEW2;
         },
         {}},
        {"a crashed save, then a later save in place",
         [](Scene& s) {
             s.killed_save();
             // The good save must also settle the crashed one's copy; otherwise the next recovery
             // would report it or bring NEW1 back over NEW2.
             EXPECT_TRUE(save_in_place(s.file, NEW2));
             return NEW2;
         },
         {}},
        {"a crashed save, then a later replacing save",
         [](Scene& s) {
             s.killed_save();
             char reason[FILE_REASON_SIZE];
             EXPECT_TRUE(chain_file_write(s.file.c_str(), reinterpret_cast<const uint8_t*>(NEW2.data()),
                                          static_cast<int>(NEW2.size()), reason));
             return NEW2;
         },
         {}},
        {"a crashed save, then another program rewrites the file",
         [](Scene& s) {
             s.killed_save();
             // The content is now neither the old, the new nor the torn text, so finishing the
             // save would destroy another program's work. The copy is kept aside instead.
             put(s.file, OTHER);
             return OTHER;
         },
         {RecoveryOutcome::kept}},
        {"a crashed save, then another program replaces the file",
         [](Scene& s) {
             s.killed_save();
             put(s.dir / "new", OLD);
             // The rename puts a different file under the same name. Its bytes equal those from
             // before the save, yet the outcome is still kept: matching content alone does not
             // make it the file that was being saved.
             fs::rename(s.dir / "new", s.file);
             return OLD;
         },
         {RecoveryOutcome::kept}},
        {"a copy of another user's",
         [root](Scene& s) {
             if (!root) return std::string();
             s.killed_save();
             EXPECT_EQ(::chown(s.only_copy().c_str(), 65534, 65534), 0);
             return s.torn;
         },
         {RecoveryOutcome::ignored}},
        {"the recovery folder a link to a folder open to all",
         [](Scene& s) {
             s.killed_save();
             fs::rename(s.recovery(), s.dir / "open");
             ::chmod((s.dir / "open").c_str(), 0777);
             // The copy is genuine and can be reached through the link; only the folder's form and
             // mode have changed, and the torn bytes must stay as they are.
             fs::create_directory_symlink(s.dir / "open", s.recovery());
             return s.torn;
         },
         {RecoveryOutcome::ignored}},
        {"the recovery folder open to all",
         [](Scene& s) {
             s.killed_save();
             ::chmod(s.recovery().c_str(), 0777);
             return s.torn;
         },
         {RecoveryOutcome::ignored}},
        {"the recovery folder another user's",
         [root](Scene& s) {
             if (!root) return std::string();
             s.killed_save();
             EXPECT_EQ(::chown(s.recovery().c_str(), 65534, 65534), 0);
             return s.torn;
         },
         {RecoveryOutcome::ignored}},
        {"a copy of a file the user cannot write",
         [](Scene& s) {
             if (!s.on_small_disk()) return std::string();
             s.killed_save();
             EXPECT_TRUE(s.disk->make_read_only());
             return s.torn;
         },
         {RecoveryOutcome::ignored}},
        {"a copy of the first version, which recorded nothing of the file",
         [](Scene& s) {
             fs::create_directories(s.recovery());
             // Both folders are made by hand as no save has run here, and get owner-only access
             // whatever the umask, since a folder open to others would give ignored instead of
             // kept.
             fs::permissions(s.state / "brantholm", fs::perms::owner_all);
             fs::permissions(s.recovery(), fs::perms::owner_all);
             put(s.recovery() / "save-Ab12Cd", first_version_copy(fs::canonical(s.file), NEW1));
             return OLD;
         },
         {RecoveryOutcome::kept}},
        {"two saves at once",
         [](Scene& s) {
             int ready[2], go[2];
             EXPECT_EQ(::pipe(ready), 0);
             EXPECT_EQ(::pipe(go), 0);
             pause_ready = ready[1];
             pause_go = go[0];
             pid_t first = save_in_child(s.file, OLD, NEW1, pause_when_part_new);
             char c = 0;
             // Blocks until the first save is part new, so the second surely begins while the
             // first is under way.
             EXPECT_EQ(::read(ready[0], &c, 1), 1);
             // The first save goes on a moment after the second has begun.
             std::thread later([&] {
                 // Needs its own thread: this one is about to wait inside the second save, and
                 // nobody else would release the first. Had the second not waited, the first would
                 // go on writing NEW1 over it.
                 std::this_thread::sleep_for(std::chrono::milliseconds(300));
                 EXPECT_EQ(::write(go[1], &c, 1), 1);
             });
             std::string why;
             EXPECT_TRUE(save_in_place(s.file, NEW2, &why)) << why;
             later.join();
             int status = 0;
             ::waitpid(first, &status, 0);
             EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
             for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
             return NEW2;
         },
         {}},
        {"a save while another holds the file for long",
         [](Scene& s) {
             int ready[2], go[2];
             EXPECT_EQ(::pipe(ready), 0);
             EXPECT_EQ(::pipe(go), 0);
             pause_ready = ready[1];
             pause_go = go[0];
             pid_t first = save_in_child(s.file, OLD, NEW1, pause_when_part_new);
             char c = 0;
             EXPECT_EQ(::read(ready[0], &c, 1), 1);
             std::string before = slurp(s.file), why;
             // Set after the fork, so it shortens the wait in this process only. The first save is
             // not released until the checks are done, so the wait must run out.
             file_write_probe.lock_wait_ms = 100;
             EXPECT_FALSE(save_in_place(s.file, NEW2, &why));
             file_write_probe = {};
             EXPECT_EQ(why, FILE_BUSY);
             EXPECT_EQ(slurp(s.file), before) << "the second save touched the file";
             EXPECT_EQ(::write(go[1], &c, 1), 1);
             int status = 0;
             ::waitpid(first, &status, 0);
             EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
             for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
             return NEW1;
         },
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        fs::remove_all(state.path / "brantholm");
        Scene s{dir.path, state.path, dir.path / "word.lpc", nullptr, {}};
        // Rewrites whatever the previous row left; the link is made anew each time, which is why
        // every path out of the loop body removes it.
        put(s.file, OLD);
        fs::create_hard_link(s.file, dir.path / "link.lpc");
        std::string expected = row.act(s);
        if (expected.empty()) {
            std::printf("[  SKIP    ] %s: needs root\n", row.name.c_str());
            fs::remove(dir.path / "link.lpc");
            continue;
        }
        std::vector<RecoveredFile> said = chain_file_recover();
        EXPECT_EQ(slurp(s.file), expected);
        Outcomes outcomes;
        for (const RecoveredFile& f : said) {
            outcomes.push_back(f.outcome);
            // A copy kept aside holds the crashed save's bytes, where the user is told.
            if (f.outcome == RecoveryOutcome::kept) {
                EXPECT_EQ(slurp(f.copy), NEW1) << f.copy;
            }
            if (f.outcome == RecoveryOutcome::ignored) {
                EXPECT_FALSE(f.reason.empty());
            }
        }
        EXPECT_EQ(outcomes, row.said);
        // The next start says nothing more, and changes nothing.
        if (row.said != Outcomes{RecoveryOutcome::ignored}) {
            EXPECT_TRUE(chain_file_recover().empty());
            EXPECT_EQ(slurp(s.file), expected);
        }
        fs::remove_all(state.path / "brantholm");
        fs::remove(dir.path / "link.lpc");
        // Removing the state folder deletes the symbolic link but not its target, so the moved
        // folder goes separately. For the other rows the path does not exist, which remove_all
        // accepts.
        fs::remove_all(s.dir / "open");
    }
}
