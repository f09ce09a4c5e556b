// SPDX-License-Identifier: GPL-3.0-or-later
// In-place writes with a recovery copy (chain/recovery_copy.h), and finishing them after a
// crash. The copy is locked while its write runs, and so is the file: a copy no one holds
// is a write that was killed. The recovery folder and every copy in it must be the user's
// own; each copy is named after a hash of its file, so that a save finds the older copies
// of its file by name.
#include "chain/chain_file_recovery.h"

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

#include "chain/chain_file_io.h"
#include "chain/chain_state_folder.h"
#include "chain/recovery_copy.h"

using file_io_detail::lock_for_write;
using file_io_detail::probe_step;
using file_io_detail::write_all;

namespace {

constexpr char RECOVERY[] = "recovery";
constexpr char KEPT_PREFIX[] = "kept-";

bool fail(char* reason, const std::string& text) {
    std::snprintf(reason, FILE_REASON_SIZE, "%s", text.c_str());
    return false;
}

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

void sync_fd(int dir) { ::fsync(dir); }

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

constexpr int64_t COPY_TEXT_MAX = 2 * RECOVERY_FILE_MAX + 4096;

// Removes the copies of `path` in `dir` that no write holds: whole ones of that file, and
// ones cut short.
void remove_copies_of(int dir, const std::string& path) {
    for (const std::string& name : names_in(dir, recovery_copy_prefix(path))) {
        bool foreign = false;
        int fd = open_copy(dir, name, &foreign);
        if (fd < 0) continue;
        std::string text;
        RecoveryCopy c;
        if (read_fd(fd, COPY_TEXT_MAX, &text) && (!recovery_copy_parse(text, &c) || c.path == path))
            ::unlinkat(dir, name.c_str(), 0);
        ::close(fd);
    }
}

// Puts the copy's new bytes aside in a plain file of the folder, which the user can open;
// its path, or "" when even that fails.
std::string keep_aside(int dir, const std::string& folder, const RecoveryCopy& c) {
    size_t slash = c.path.rfind('/');
    std::string name;
    int fd = create_in(dir, KEPT_PREFIX, &name);
    if (fd < 0) return {};
    std::string kept = name + "-" + c.path.substr(slash + 1);
    int steps = 0;
    bool ok = write_all(fd, reinterpret_cast<const uint8_t*>(c.new_bytes.data()),
                        static_cast<int64_t>(c.new_bytes.size()), 0, &steps) == 0 &&
              ::fsync(fd) == 0 && ::renameat(dir, name.c_str(), dir, kept.c_str()) == 0;
    ::close(fd);
    if (!ok) {
        ::unlinkat(dir, name.c_str(), 0);
        return {};
    }
    return folder + "/" + kept;
}

// Applies one whole copy, unlocked; false when a write in progress holds its file.
bool apply(int dir, const std::string& folder, const std::string& name, const RecoveryCopy& c,
           RecoveredFile* out) {
    *out = {c.path, false, {}, RecoveryOutcome::kept, {}};
    struct stat st {};
    bool same = ::lstat(c.path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_dev == c.device &&
                st.st_ino == c.inode;
    std::string now;
    int fd = -1;
    if (same && ::access(c.path.c_str(), W_OK) != 0) {
        out->outcome = RecoveryOutcome::ignored;
        out->reason = std::string("vous ne pouvez pas \xc3\xa9""crire ce fichier (") + std::strerror(errno) + ")";
        return true;
    }
    if (same) {
        int error = open_locked(c.path, &fd, &st);
        if (error == EWOULDBLOCK) return false;
        if (error != 0) {
            out->outcome = RecoveryOutcome::failed;
            out->reason = std::strerror(error);
            return true;
        }
        same = st.st_dev == c.device && st.st_ino == c.inode && read_fd(fd, RECOVERY_FILE_MAX, &now) &&
               recovery_could_have_left(c, now);
    }
    if (same && now == c.new_bytes) {
        // The write had ended; only its copy was left.
        ::unlinkat(dir, name.c_str(), 0);
        ::close(fd);
        out->outcome = RecoveryOutcome::restored;
        out->path.clear();
        return true;
    }
    if (same) {
        int steps = 0;
        bool touched = false;
        int error = overwrite(fd, c.new_bytes, &steps, &touched);
        ::close(fd);
        if (error != 0) {
            out->outcome = RecoveryOutcome::failed;
            out->reason = std::strerror(error);
            return true;
        }
        ::unlinkat(dir, name.c_str(), 0);
        out->outcome = RecoveryOutcome::restored;
        out->restored = true;
        return true;
    }
    if (fd >= 0) ::close(fd);
    out->copy = keep_aside(dir, folder, c);
    if (out->copy.empty())
        out->copy = folder + "/" + name;
    else
        ::unlinkat(dir, name.c_str(), 0);
    return true;
}

}  // namespace

std::string chain_recovery_folder() {
    std::string state = chain_state_folder();
    return state.empty() ? state : state + "/" + RECOVERY;
}

void recovery_copies_superseded(const std::string& path) {
    std::string why;
    int dir = state_folder_open(RECOVERY, false, &why);
    if (dir < 0) return;
    remove_copies_of(dir, path);
    ::close(dir);
}

bool chain_file_write_in_place(const char* path, const uint8_t* bytes, int length, char* reason) {
    char resolved[PATH_MAX];
    if (::realpath(path, resolved) == nullptr) return fail(reason, std::strerror(errno));
    std::string why;
    int dir = state_folder_open(RECOVERY, true, &why);
    if (dir < 0) return fail(reason, "Pas de dossier de r\xc3\xa9""cup\xc3\xa9ration (" + why + ")");
    int fd = -1;
    struct stat st {};
    if (int error = open_locked(resolved, &fd, &st)) {
        ::close(dir);
        return fail(reason, error == EWOULDBLOCK ? FILE_BUSY : std::strerror(error));
    }
    // Everything below holds the file's lock: no other save of it runs meanwhile.
    RecoveryCopy c{resolved, static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino), {},
                   std::string(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length))};
    auto done = [&](bool ok) {
        ::close(fd);
        ::close(dir);
        return ok;
    };
    if (!read_fd(fd, RECOVERY_FILE_MAX, &c.old_bytes)) return done(fail(reason, std::strerror(EFBIG)));
    int steps = 0;
    std::string name;
    int copy = create_in(dir, recovery_copy_prefix(resolved), &name);
    if (copy < 0) return done(fail(reason, std::strerror(errno)));
    probe_step(&steps);
    std::string text = recovery_copy_text(c);
    int error = ::flock(copy, LOCK_EX) != 0 ? errno : 0;
    if (error == 0)
        error = write_all(copy, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()), 0,
                          &steps);
    if (error == 0 && ::fsync(copy) != 0) error = errno;
    if (error != 0) {
        // The file is not touched yet: the copy goes.
        ::unlinkat(dir, name.c_str(), 0);
        ::close(copy);
        return done(fail(reason, std::strerror(error)));
    }
    sync_fd(dir);
    bool touched = false;
    error = overwrite(fd, c.new_bytes, &steps, &touched);
    if (error != 0) {
        // The old bytes go back where the write had begun; only a file that stays part new
        // keeps its copy, for the next start.
        bool whole = !touched || overwrite(fd, c.old_bytes, &steps, &touched) == 0;
        if (whole) ::unlinkat(dir, name.c_str(), 0);
        sync_fd(dir);
        ::close(copy);
        std::string text_reason = std::strerror(error);
        if (!whole) text_reason += " ; la copie de r\xc3\xa9""cup\xc3\xa9ration est gard\xc3\xa9""e";
        return done(fail(reason, text_reason));
    }
    ::unlinkat(dir, name.c_str(), 0);
    probe_step(&steps);
    ::close(copy);
    remove_copies_of(dir, resolved);
    sync_fd(dir);
    return done(true);
}

std::vector<RecoveredFile> chain_file_recover() {
    std::vector<RecoveredFile> report;
    std::string folder = chain_recovery_folder();
    struct stat st {};
    if (folder.empty() || ::lstat(folder.c_str(), &st) != 0) return report;
    std::string why;
    int dir = state_folder_open(RECOVERY, false, &why);
    if (dir < 0) {
        report.push_back({folder, false, why, RecoveryOutcome::ignored, {}});
        return report;
    }
    for (const std::string& name : names_in(dir, RECOVERY_COPY_PREFIX)) {
        bool foreign = false;
        int fd = open_copy(dir, name, &foreign);
        if (foreign)
            report.push_back({folder + "/" + name, false, "copie d'un autre utilisateur", RecoveryOutcome::ignored, {}});
        if (fd < 0) continue;
        std::string text;
        RecoveryCopy c;
        RecoveredFile result;
        if (!read_fd(fd, COPY_TEXT_MAX, &text)) {
            ::close(fd);
            continue;
        }
        if (!recovery_copy_parse(text, &c))
            ::unlinkat(dir, name.c_str(), 0);  // cut short: the file was not touched
        else if (apply(dir, folder, name, c, &result) && !result.path.empty())
            report.push_back(result);
        ::close(fd);
    }
    sync_fd(dir);
    ::close(dir);
    return report;
}
