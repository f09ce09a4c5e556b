// SPDX-License-Identifier: GPL-3.0-or-later
// A small file system of the test's own (tmpfs), for full-disk and read-only cases. Needs
// the right to mount (root); `ready` says whether it could be had.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/mount.h>
#include <sys/wait.h>
#include <unistd.h>

struct SmallDisk {
    std::filesystem::path path;
    bool ready = false;

    explicit SmallDisk(int kilobytes) {
        char tmpl[] = "/tmp/brantholm-disk-XXXXXX";
        path = ::mkdtemp(tmpl);
        std::string options = "size=" + std::to_string(kilobytes) + "k,mode=0777";
        ready = ::mount("tmpfs", path.c_str(), "tmpfs", 0, options.c_str()) == 0;
    }
    // From now on nothing can be written there, not even by root.
    bool make_read_only() {
        return ::mount(nullptr, path.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }
    ~SmallDisk() {
        if (ready) ::umount(path.c_str());
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

// Runs a shell command as the unprivileged user "nobody" when this process is root, so
// that file permissions bind; as itself otherwise.
inline std::string as_unprivileged(const std::string& command) {
    if (::geteuid() != 0) return command;
    return "setpriv --reuid=65534 --regid=65534 --clear-groups sh -c '" + command + "'";
}

// Runs this test binary again as "nobody" with only the test `filter`, its output dropped.
// -1 when nobody cannot run the binary here; otherwise its exit status (-2 when it did not
// exit).
inline int rerun_unprivileged(const std::string& filter) {
    char self[4096];
    ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return -2;
    self[n] = '\0';
    std::string reach = as_unprivileged(std::string("test -x '") + self + "' && test -w /tmp");
    if (std::system(reach.c_str()) != 0) return -1;
    int status = std::system(as_unprivileged(std::string("'") + self + "' --gtest_filter=" + filter + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}
