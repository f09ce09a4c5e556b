// SPDX-License-Identifier: GPL-3.0-or-later
#include "chain/recovery_steps.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "chain/chain_file_recovery.h"
#include "chain/chain_state_folder.h"
#include "chain/recovery_copy.h"

using file_io_detail::lock_for_write;
using file_io_detail::probe_step;
using file_io_detail::write_all;

namespace recovery_detail {

// The file's new bytes over its old ones: room for all of them secured first (a full disk
// leaves the old content whole), then written, the rest cut off, synced. *touched: the file
// may no longer hold its old bytes.
int overwrite(int fd, const std::string& bytes, int* steps, bool* touched) {
    *touched = false;
    struct stat st {};
    if (::fstat(fd, &st) != 0) return errno;
    int64_t length = static_cast<int64_t>(bytes.size());
    if (length > st.st_size) {
        if (int error = ::posix_fallocate(fd, 0, length)) {
            // Room the call took is given back: the file is its old self again.
            struct stat now {};
            if (::fstat(fd, &now) == 0 && now.st_size != st.st_size && ::ftruncate(fd, st.st_size) != 0)
                *touched = true;
            return error;
        }
    }
    *touched = true;
    int error = write_all(fd, reinterpret_cast<const uint8_t*>(bytes.data()), length, 0, steps);
    if (error == 0 && ::ftruncate(fd, length) != 0) error = errno;
    if (error == 0) probe_step(steps);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    return error;
}

// The whole of a file of at most `most` bytes; false when larger or unreadable.
bool read_fd(int fd, int64_t most, std::string* out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size > most) return false;
    out->resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out->size()) {
        ssize_t n = ::pread(fd, out->data() + done, out->size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    out->resize(done);
    return true;
}

// Opens the regular file at `path` for writing and takes the lock of a whole write, on
// the file the path names once the lock is had (a replacing write may have put another
// there meanwhile). 0 or the errno (EWOULDBLOCK: another write holds it).
int open_locked(const std::string& path, int* fd, struct stat* st) {
    for (int attempt = 0; attempt < 4; attempt++) {
        int f = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (f < 0) return errno;
        int error = ::fstat(f, st) != 0 ? errno : S_ISREG(st->st_mode) ? lock_for_write(f) : EINVAL;
        struct stat named {};
        if (error == 0 && ::stat(path.c_str(), &named) == 0 && named.st_ino == st->st_ino &&
            named.st_dev == st->st_dev) {
            *fd = f;
            return 0;
        }
        ::close(f);
        if (error != 0) return error;
    }
    return EAGAIN;
}

// A new file `prefix` + six characters in `dir`, owner only. -1 with errno on failure.
int create_in(int dir, const std::string& prefix, std::string* name) {
    for (int attempt = 0; attempt < 16; attempt++) {
        *name = prefix + random_tail();
        int fd = ::openat(dir, name->c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}


std::vector<std::string> names_in(int dir, const std::string& prefix) {
    std::vector<std::string> names;
    int listing = ::dup(dir);
    DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr;
    if (!d) {
        if (listing >= 0) ::close(listing);
        return names;
    }
    while (struct dirent* e = ::readdir(d))
        if (std::strncmp(e->d_name, prefix.c_str(), prefix.size()) == 0) names.push_back(e->d_name);
    ::closedir(d);
    return names;
}

// Opens the copy `name` of `dir`: a regular file of this user's (else *foreign), locked
// (else -1: a write in progress holds it).
int open_copy(int dir, const std::string& name, bool* foreign) {
    *foreign = false;
    int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) {
        *foreign = true;
        ::close(fd);
        return -1;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int64_t copy_text_max() { return 2 * RECOVERY_FILE_MAX + 4096; }

// Removes the copies of `path` in `dir` that no write holds: whole ones of that file, and
// ones cut short.
void remove_copies_of(int dir, const std::string& path) {
    for (const std::string& name : names_in(dir, recovery_copy_prefix(path))) {
        bool foreign = false;
        int fd = open_copy(dir, name, &foreign);
        if (fd < 0) continue;
        std::string text;
        RecoveryCopy c;
        if (read_fd(fd, copy_text_max(), &text) && (!recovery_copy_parse(text, &c) || c.path == path))
            ::unlinkat(dir, name.c_str(), 0);
        ::close(fd);
    }
}

}  // namespace recovery_detail
