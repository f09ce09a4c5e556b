// SPDX-License-Identifier: GPL-3.0-or-later
#include "chain/chain_file_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "chain/chain_file_recovery.h"
#include "chain/chain_state_folder.h"

// Reads whole chain files, and replaces them by filling a temporary file and renaming it over the
// target. chain_file_write resolves the target, clears stale temporaries, gets a new locked one
// from chain_temp_open, fills it through write_all, syncs it and renames it. The flock ties writer
// and cleaner together: the cleaner unlinks only a file whose lock it can take. The helpers in
// file_io_detail also serve the in-place writer.
FileWriteProbe file_write_probe;

namespace {

bool fail(char* reason, int error) {
    std::snprintf(reason, FILE_REASON_SIZE, "%s", std::strerror(error));
    return false;
}

bool fail_text(char* reason, const char* text) {
    std::snprintf(reason, FILE_REASON_SIZE, "%s", text);
    return false;
}

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    // For "/x" the cut at the slash would leave an empty name, so the root is given as "/".
    return slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

int chain_temp_open(const std::string& target, std::string* temp) {
    // The file is made without a name, noted in the record, and only then given its name:
    // a kill at any point leaves no named file that the record does not hold.
    int fd = ::open(folder_of(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    struct stat st {};
    if (fd >= 0 && ::fstat(fd, &st) == 0) {
        const std::string proc = "/proc/self/fd/" + std::to_string(fd);
        for (int attempt = 0; attempt < 100; attempt++) {
            *temp = side_file_name(target, SideFile::temporary);
            temp->replace(temp->size() - 6, 6, random_tail());
            side_file_made(*temp, st);
            if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, temp->c_str(), AT_SYMLINK_FOLLOW) == 0) {
                if (file_write_probe.temp_named) file_write_probe.temp_named();
                return fd;
            }
            side_files_done(1);
            if (errno != EEXIST) break;
        }
    }
    if (fd >= 0) ::close(fd);
    // Where the file system makes no file without a name (or /proc is not there), a named
    // one: a kill between its making and its note leaves it behind.
    *temp = side_file_name(target, SideFile::temporary);
    fd = ::mkostemp(temp->data(), O_CLOEXEC);
    if (fd < 0) return -1;
    if (file_write_probe.temp_named) file_write_probe.temp_named();
    if (::fstat(fd, &st) == 0) side_file_made(*temp, st);
    return fd;
}

namespace file_io_detail {

void probe_step(int* steps) {
    ++*steps;
    if (file_write_probe.step) file_write_probe.step(*steps);
}

int write_all(int fd, const uint8_t* bytes, int64_t length, int64_t offset, int* steps) {
    int64_t done = 0;
    while (done < length) {
        size_t want = static_cast<size_t>(length - done);
        if (file_write_probe.chunk > 0 && want > static_cast<size_t>(file_write_probe.chunk))
            want = static_cast<size_t>(file_write_probe.chunk);
        // A negative offset writes at the descriptor's own position; otherwise each part goes to
        // offset + done, so a short write resumes where it ended.
        ssize_t n = offset < 0 ? ::write(fd, bytes + done, want) : ::pwrite(fd, bytes + done, want, offset + done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += n;
        probe_step(steps);
    }
    return 0;
}

int lock_for_write(int fd) {
    // Another save of the file takes a few milliseconds; one that holds it far longer is
    // stuck, and this one says so rather than wait for ever.
    for (int waited = 0; waited < file_write_probe.lock_wait_ms; waited += 20) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
        if (errno != EWOULDBLOCK && errno != EINTR) return errno;
        ::usleep(20000);
    }
    return EWOULDBLOCK;
}

void sync_folder(const std::string& folder) {
    // A rename or unlink changes the folder, which an fsync of the file itself need not put on
    // disk.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace file_io_detail

using file_io_detail::lock_for_write;
using file_io_detail::probe_step;
using file_io_detail::sync_folder;
using file_io_detail::write_all;

bool chain_file_read(const char* path, uint8_t* dest, int capacity, int* count,
                     int64_t* file_size, char* reason) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(reason, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // Saved first, because close may change errno.
        int error = errno;
        ::close(fd);
        return fail(reason, error);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail_text(reason, S_ISDIR(st.st_mode) ? "Is a directory" : "Not a regular file");
    }
    // Read into a scratch copy first, so that a failure halfway leaves `dest` as it was.
    static uint8_t scratch[65536];
    // scratch is static and shared by all calls, so two reads must not run at the same time.
    if (capacity > static_cast<int>(sizeof scratch)) capacity = sizeof scratch;
    // A larger file is cut, not refused: 70,000 bytes with capacity 65,536 give *count 65,536 and
    // *file_size 70,000, which lets the caller tell.
    int64_t want = st.st_size < capacity ? st.st_size : capacity;
    int64_t done = 0;
    while (done < want) {
        ssize_t n = ::read(fd, scratch + done, static_cast<size_t>(want - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            return fail(reason, error);
        }
        if (n == 0) break;  // the file shrank while being read
        done += n;
    }
    ::close(fd);
    std::memcpy(dest, scratch, static_cast<size_t>(done));
    *count = static_cast<int>(done);
    *file_size = st.st_size;
    return true;
}

bool chain_file_write(const char* path, const uint8_t* bytes, int length, char* reason) {
    // Write through a symbolic link to the file it names, as an in-place write would.
    std::string target = path;
    char resolved[PATH_MAX];
    if (::realpath(path, resolved) != nullptr) target = resolved;

    struct stat st {};
    bool exists = ::stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode))
        return fail_text(reason, S_ISDIR(st.st_mode) ? "Is a directory" : "Not a regular file");
    if (exists && ::access(target.c_str(), W_OK) != 0) return fail(reason, errno);
    // The old file stays locked until it is replaced: an in-place save of it waits, and
    // this write waits for one in progress.
    int held = exists ? ::open(target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW) : -1;
    if (held >= 0) {
        if (int error = lock_for_write(held)) {
            ::close(held);
            return error == EWOULDBLOCK ? fail_text(reason, FILE_BUSY) : fail(reason, error);
        }
    }

    std::string folder = folder_of(target);
    chain_clean_stale_temps();
    int steps = 0;
    std::string temp;
    int fd = chain_temp_open(target, &temp);
    if (fd < 0) {
        int error = errno;
        if (held >= 0) ::close(held);
        return fail(reason, error);
    }
    probe_step(&steps);
    mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    if (!exists) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    int error = 0;
    if (::fchmod(fd, mode) != 0) error = errno;
    if (error == 0) error = write_all(fd, bytes, length, -1, &steps);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    // Once fsync has passed, a failing close loses nothing: the bytes are on disk.
    ::close(fd);
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) ::unlink(temp.c_str());
    side_files_done(1);
    if (held >= 0) ::close(held);
    if (error != 0) return fail(reason, error);
    probe_step(&steps);
    sync_folder(folder);
    recovery_copies_superseded(target);
    return true;
}
