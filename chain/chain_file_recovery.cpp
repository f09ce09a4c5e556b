// SPDX-License-Identifier: GPL-3.0-or-later
// In-place writes with a recovery copy, and finishing them after a crash.
//
// A recovery copy is one file "save-XXXXXX" in chain_recovery_folder():
//   "BRANTHOLM RECOVERY 1\n" <path length> "\n" <path> "\n" <length> "\n" <bytes>
//   "\n" <16 hex digits: FNV-1a 64 of everything before the digits> "\n"
// It is locked while its write runs; a copy whose sum does not match was cut short by a
// crash before the file itself was touched.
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

using file_io_detail::probe_step;
using file_io_detail::sync_folder;
using file_io_detail::write_all;

namespace {

constexpr char MAGIC[] = "BRANTHOLM RECOVERY 1\n";
constexpr char PREFIX[] = "save-";
// A copy holds one file's text; a chain's text is far below this.
constexpr int64_t COPY_MAX = int64_t{64} << 20;

uint64_t fnv1a(const std::string& s) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

std::string copy_text(const std::string& path, const uint8_t* bytes, int length) {
    std::string s = MAGIC;
    s += std::to_string(path.size()) + "\n" + path + "\n" + std::to_string(length) + "\n";
    s.append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(length));
    s += "\n";
    char sum[20];
    std::snprintf(sum, sizeof sum, "%016llx\n", static_cast<unsigned long long>(fnv1a(s)));
    return s + sum;
}

// Reads a decimal number ended by '\n' at *at.
bool read_number(const std::string& s, size_t* at, int64_t* value) {
    size_t end = s.find('\n', *at);
    if (end == std::string::npos || end == *at || end - *at > 12) return false;
    int64_t v = 0;
    for (size_t i = *at; i < end; i++) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    *value = v;
    *at = end + 1;
    return true;
}

// The path and bytes of a whole copy; false for one cut short or not ours.
bool parse_copy(const std::string& s, std::string* path, std::string* bytes) {
    size_t magic = sizeof MAGIC - 1;
    if (s.size() < magic + 17 || s.compare(0, magic, MAGIC) != 0) return false;
    size_t body = s.size() - 17;
    char sum[20];
    std::snprintf(sum, sizeof sum, "%016llx\n", static_cast<unsigned long long>(fnv1a(s.substr(0, body))));
    if (s.compare(body, 17, sum) != 0) return false;
    size_t at = magic;
    int64_t n = 0;
    if (!read_number(s, &at, &n) || at + static_cast<size_t>(n) + 1 > body || s[at + static_cast<size_t>(n)] != '\n')
        return false;
    *path = s.substr(at, static_cast<size_t>(n));
    at += static_cast<size_t>(n) + 1;
    if (!read_number(s, &at, &n) || at + static_cast<size_t>(n) + 1 != body) return false;
    *bytes = s.substr(at, static_cast<size_t>(n));
    return !path->empty() && (*path)[0] == '/';
}

// Makes `folder` and its parents, owner only.
bool make_folders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); at++) {
        if (at != folder.size() && folder[at] != '/') continue;
        std::string part = folder.substr(0, at);
        if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    struct stat st {};
    return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file's new bytes over its old ones: room for all of them secured first (a full disk
// leaves the old content whole), then written, the rest cut off, synced.
int overwrite(const char* path, const uint8_t* bytes, int64_t length, int* steps) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return errno;
    struct stat st {};
    int error = ::fstat(fd, &st) != 0 ? errno : S_ISREG(st.st_mode) ? 0 : EINVAL;
    if (error == 0 && length > st.st_size) error = ::posix_fallocate(fd, 0, length);
    if (error == 0) error = write_all(fd, bytes, length, 0, steps);
    if (error == 0 && ::ftruncate(fd, length) != 0) error = errno;
    if (error == 0) probe_step(steps);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    return error;
}

bool slurp_fd(int fd, std::string* out) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_size > COPY_MAX) return false;
    out->resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < out->size()) {
        ssize_t n = ::pread(fd, out->data() + done, out->size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    out->resize(done);
    return true;
}

}  // namespace

std::string chain_recovery_folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/brantholm/recovery";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/brantholm/recovery";
    return {};
}

bool chain_file_write_in_place(const char* path, const uint8_t* bytes, int length, char* reason) {
    char resolved[PATH_MAX];
    if (::realpath(path, resolved) == nullptr) {
        std::snprintf(reason, FILE_REASON_SIZE, "%s", std::strerror(errno));
        return false;
    }
    std::string folder = chain_recovery_folder();
    if (folder.empty() || !make_folders(folder)) {
        std::snprintf(reason, FILE_REASON_SIZE, "Pas de dossier de r\xc3\xa9""cup\xc3\xa9ration (%s)",
                      folder.empty() ? "HOME" : folder.c_str());
        return false;
    }
    int steps = 0;
    std::string copy = folder + "/" + PREFIX + "XXXXXX";
    int fd = ::mkstemp(copy.data());
    if (fd < 0) {
        std::snprintf(reason, FILE_REASON_SIZE, "%s", std::strerror(errno));
        return false;
    }
    probe_step(&steps);
    std::string text = copy_text(resolved, bytes, length);
    int error = ::flock(fd, LOCK_EX) != 0 ? errno : 0;
    if (error == 0)
        error = write_all(fd, reinterpret_cast<const uint8_t*>(text.data()), static_cast<int64_t>(text.size()), -1,
                          &steps);
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (error != 0) {
        // The file is not touched yet: the copy goes.
        ::unlink(copy.c_str());
        ::close(fd);
        std::snprintf(reason, FILE_REASON_SIZE, "%s", std::strerror(error));
        return false;
    }
    sync_folder(folder);
    error = overwrite(resolved, bytes, length, &steps);
    if (error != 0) {
        // The file may be part new: the copy stays for chain_file_recover, unless the file
        // was never opened.
        ::close(fd);
        std::snprintf(reason, FILE_REASON_SIZE, "%s", std::strerror(error));
        return false;
    }
    ::unlink(copy.c_str());
    probe_step(&steps);
    sync_folder(folder);
    ::close(fd);
    return true;
}

std::vector<RecoveredFile> chain_file_recover() {
    std::vector<RecoveredFile> done;
    std::string folder = chain_recovery_folder();
    DIR* dir = folder.empty() ? nullptr : ::opendir(folder.c_str());
    if (!dir) return done;
    std::vector<std::string> names;
    while (struct dirent* e = ::readdir(dir))
        if (std::strncmp(e->d_name, PREFIX, sizeof PREFIX - 1) == 0) names.push_back(e->d_name);
    ::closedir(dir);
    for (const std::string& name : names) {
        std::string copy = folder + "/" + name;
        int fd = ::open(copy.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0) continue;
        // A write in progress (another window) holds its copy.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            continue;
        }
        std::string text, path, bytes;
        if (!slurp_fd(fd, &text)) {
            ::close(fd);
            continue;
        }
        if (!parse_copy(text, &path, &bytes)) {
            ::unlink(copy.c_str());
            ::close(fd);
            continue;
        }
        int steps = 0;
        int error = overwrite(path.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()),
                              static_cast<int64_t>(bytes.size()), &steps);
        if (error == 0) ::unlink(copy.c_str());
        ::close(fd);
        done.push_back({path, error == 0, error == 0 ? std::string() : std::strerror(error)});
    }
    sync_folder(folder);
    return done;
}
