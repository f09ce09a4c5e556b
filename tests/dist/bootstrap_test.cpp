// SPDX-License-Identifier: GPL-3.0-or-later
// tools/bootstrap.sh run in a copy of the tree, with apt-get, dpkg-query, sudo, cmake and
// sleep replaced by stand-ins that record what they were asked.
#include <fstream>

#include "tests/dist/dist_test_util.h"

namespace {

// Runs a copy of tools/bootstrap.sh with a PATH that finds small shell scripts first, then reads
// the log they share to see which commands were called and how often. SetUp lays out the tree and
// the scripts that stay the same. A test must call apt_get() before run(), because that writes the
// one program whose behaviour varies, and without it the system's own apt-get would be found in
// /usr/bin.
void write_program(const fs::path& file, const std::string& body) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "#!/bin/sh\n" << body;
    fs::permissions(file, fs::perms::owner_all, fs::perm_options::add);
}

class Bootstrap : public ::testing::Test {
  protected:
    // Declared first because the paths below are built from it, and members are initialised in the
    // order of their declaration.
    TempDir temp;
    fs::path tree = temp.path / "tree";
    fs::path bin = temp.path / "bin";
    fs::path log = temp.path / "log";

    void SetUp() override {
        fs::create_directories(tree / "tools");
        fs::copy_file(fs::path(BRANTHOLM_SOURCE_DIR) / "tools/bootstrap.sh", tree / "tools/bootstrap.sh");
        std::string l = q(log);
        // One package is missing; the user is not root.
        write_program(bin / "dpkg-query", "case \"$*\" in *cmake*) exit 1;; esac\necho 'install ok installed'\n");
        write_program(bin / "id", "echo 1000\n");
        // The exec with "$@" keeps the arguments as given and passes on the command's own exit
        // status, so a failing apt-get is seen as such through sudo.
        write_program(bin / "sudo", "echo 'as root:' >> " + l + "\nexec \"$@\"\n");
        // Logs the wait and returns at once, so the retries cost the test no time.
        write_program(bin / "sleep", "echo \"sleep $*\" >> " + l + "\n");
        write_program(bin / "cmake", "echo \"cmake $*\" >> " + l + "\n");
        write_program(bin / "nproc", "echo 2\n");
        // The built editor, which run starts.
        write_program(tree / "build/desktop/brantholm", "echo 'editor started'\n");
    }

    // apt-get that fails its first `failures` updates with `message`.
    void apt_get(int failures, const std::string& message) {
        // The count is kept in a file because each apt-get call is a new process. With failures at
        // 3, the updates that read 0, 1 and 2 exit with 100 and the one that reads 3 succeeds.
        std::string count = q(temp.path / "updates");
        write_program(bin / "apt-get",
                      "echo \"apt-get $*\" >> " + q(log) + "\ncase \"$*\" in *update*)\n  n=$(cat " + count +
                          " 2>/dev/null || echo 0); echo $((n + 1)) > " + count + "\n  if [ \"$n\" -lt " +
                          std::to_string(failures) + " ]; then echo '" + message +
                          "' >&2; exit 100; fi;;\nesac\necho 'apt-get done'\n");
    }

    Shell run(const std::string& mode) {
        return sh("PATH=" + q(bin) + ":/usr/bin:/bin sh " + q(tree / "tools/bootstrap.sh") + " " + mode);
    }
};

int count_of(const std::string& text, const std::string& part) {
    int n = 0;
    // Searching on from the next character also counts overlapping matches: "aa" is found twice in
    // "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

}  // namespace

TEST_F(Bootstrap, WaitsForThePackageLocksAnotherInstallerHolds) {
    apt_get(3, "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 1234 (apt-get)");
    Shell r = run("run");
    EXPECT_EQ(r.status, 0) << r.out;
    std::string calls = slurp(log);
    // The lists' lock: update is tried again until the other installer lets go.
    EXPECT_EQ(count_of(calls, "apt-get -o DPkg::Lock::Timeout=600 update"), 4) << calls;
    // One sleep after each of the three refused updates, and none after the fourth, which
    // succeeds.
    EXPECT_EQ(count_of(calls, "sleep 10"), 3) << calls;
    // The user is told once, however many times the update is tried again.
    EXPECT_EQ(count_of(r.out, "waiting for it"), 1) << r.out;
    // dpkg's lock: install waits for it itself.
    EXPECT_NE(calls.find("apt-get -o DPkg::Lock::Timeout=600 install -y --no-install-recommends cmake"),
              std::string::npos)
        << calls;
    // The four updates and the one install each go through sudo.
    EXPECT_EQ(count_of(calls, "as root:"), 5) << calls;
}

TEST_F(Bootstrap, AnUpdateThatFailsForAnotherReasonStopsAtOnce) {
    // A single failure is enough: if every error were retried, the second update would succeed and
    // the count below would be 2.
    apt_get(1, "E: The repository is not signed.");
    Shell r = run("run");
    EXPECT_NE(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("not signed"), std::string::npos) << r.out;
    std::string calls = slurp(log);
    EXPECT_EQ(count_of(calls, "update"), 1) << calls;
    EXPECT_EQ(calls.find("install"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("sleep"), std::string::npos) << calls;
}

TEST_F(Bootstrap, RunSaysWhereTheCommandLineProgramIs) {
    apt_get(0, "");
    Shell r = run("run");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("brantholm-cli is " + tree.string() + "/build/cli/brantholm-cli"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("editor started"), std::string::npos) << r.out;
}
