// SPDX-License-Identifier: GPL-3.0-or-later
// A record is one file "pid-PID-XXXXXX" in the state folder's "written" folder, locked by
// its process for as long as it lives, of one line per file made:
//   <device> <inode> <path length>:<path>\n
// A record no one holds is a dead process's: what it names and still is that file was
// left by a write that was killed.
#include "chain/chain_state_folder.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/random.h>
#include <unistd.h>

namespace {

constexpr char RECORDS[] = "written";
constexpr char RECORD_PREFIX[] = "pid-";
constexpr char TEMP_MARK[] = ".brantholm-tmp.";
constexpr char OLD_MARK[] = ".brantholm-old.";
constexpr size_t TAIL = 6;
// A record names the files of writes in progress; far below this.
constexpr off_t RECORD_MAX = off_t{64} << 20;

// Makes `folder` and the folders above it, owner only, where they are missing.
void make_folders(const std::string& folder) {
    for (size_t at = 1; at <= folder.size(); at++)
        if (at == folder.size() || folder[at] == '/') ::mkdir(folder.substr(0, at).c_str(), 0700);
}

bool own(int fd, mode_t refused) {
    struct stat st {};
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() && (st.st_mode & refused) == 0;
}

std::string base_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// ".NAME" + mark + six characters.
bool side_file_base(const std::string& base) {
    size_t mark = sizeof TEMP_MARK - 1;  // both marks have this length
    if (base.size() < 2 + mark + TAIL || base[0] != '.') return false;
    size_t at = base.size() - TAIL - mark;
    return base.compare(at, mark, TEMP_MARK) == 0 || base.compare(at, mark, OLD_MARK) == 0;
}

struct Record {
    std::mutex lock;
    pid_t pid = 0;
    std::string folder;  // the state folder the record is in
    std::string name;
    int fd = -1;
    int live = 0;  // files noted and not yet done
};

Record& record() {
    static Record r;
    return r;
}

// At exit a record with nothing left in it goes.
void remove_own_record() {
    Record& r = record();
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.fd < 0 || r.pid != ::getpid() || r.live != 0) return;
    ::unlink((r.folder + "/" + RECORDS + "/" + r.name).c_str());
    ::close(r.fd);
    r.fd = -1;
}

// This process's record, opened at its first use (a child of fork makes its own). Called
// with the record's lock held.
bool record_ready(Record& r) {
    std::string folder = chain_state_folder();
    if (r.pid == ::getpid() && r.fd >= 0 && r.folder == folder) return true;
    if (r.fd >= 0) ::close(r.fd);  // the parent's or an earlier folder's
    r.fd = -1;
    r.live = 0;
    r.name.clear();
    r.folder.clear();
    r.pid = ::getpid();
    std::string why;
    int dir = state_folder_open(RECORDS, true, &why);
    if (dir < 0) return false;
    for (int attempt = 0; attempt < 8 && r.fd < 0; attempt++) {
        std::string name = RECORD_PREFIX + std::to_string(r.pid) + "-" + random_tail();
        int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) continue;
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::unlinkat(dir, name.c_str(), 0);
            ::close(fd);
            continue;
        }
        r.fd = fd;
        r.name = name;
        r.folder = folder;
    }
    static const bool at_exit = std::atexit(remove_own_record) == 0;
    (void)at_exit;
    ::close(dir);
    return r.fd >= 0;
}

bool read_all(int fd, std::string* text) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > RECORD_MAX) return false;
    text->resize(static_cast<size_t>(st.st_size));
    size_t done = 0;
    while (done < text->size()) {
        ssize_t n = ::pread(fd, text->data() + done, text->size() - done, static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    text->resize(done);
    return true;
}

// Removes what one dead process's record names and still is the file it made.
void clean_record(const std::string& text) {
    size_t at = 0;
    while (at < text.size()) {
        char* end = nullptr;
        unsigned long long dev = std::strtoull(text.c_str() + at, &end, 10);
        unsigned long long ino = std::strtoull(end, &end, 10);
        unsigned long long length = std::strtoull(end, &end, 10);
        size_t path_at = static_cast<size_t>(end - text.c_str()) + 1;
        if (*end != ':' || length == 0 || length > text.size() - path_at || path_at + length >= text.size() ||
            text[path_at + length] != '\n')
            return;  // cut short by the kill: nothing after it
        std::string path = text.substr(path_at, length);
        at = path_at + length + 1;
        struct stat st {};
        if (side_file_base(base_of(path)) && ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid() && st.st_dev == dev && st.st_ino == ino)
            ::unlink(path.c_str());
    }
}

}  // namespace

std::string chain_state_folder() {
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state && state[0] == '/') return std::string(state) + "/brantholm";
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/state/brantholm";
    return {};
}

int state_folder_open(const char* name, bool make, std::string* reason) {
    std::string state = chain_state_folder();
    if (state.empty()) {
        *reason = "ni XDG_STATE_HOME ni HOME";
        return -1;
    }
    if (make) make_folders(state);
    int top = ::open(state.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (top < 0) {
        *reason = state + " : " + std::strerror(errno);
        return -1;
    }
    if (!own(top, 022)) {
        ::close(top);
        *reason = state + " n'est pas un dossier \xc3\xa0 vous seul";
        return -1;
    }
    int fd = ::openat(top, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT && make && ::mkdirat(top, name, 0700) == 0)
        fd = ::openat(top, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    int error = errno;
    ::close(top);
    std::string path = state + "/" + name;
    if (fd < 0) {
        *reason = path + " : " + std::strerror(error);
        return -1;
    }
    if (!own(fd, 077)) {
        ::close(fd);
        *reason = path + " n'est pas un dossier \xc3\xa0 vous seul (0700)";
        return -1;
    }
    return fd;
}

std::string random_tail() {
    static const char digits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char bytes[TAIL];
    if (::getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
        // No entropy to be had: the tail need only differ from the names in use (every caller
        // makes its name exclusively and tries again), so the process, a count and the clock,
        // mixed, serve.
        static std::atomic<uint64_t> count{0};
        uint64_t x = static_cast<uint64_t>(::getpid()) << 32 ^ count.fetch_add(1) ^
                     static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
        for (size_t i = 0; i < TAIL; i++) {
            x += 0x9e3779b97f4a7c15ull;  // splitmix64
            uint64_t z = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
            z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
            bytes[i] = static_cast<unsigned char>(z ^ (z >> 31));
        }
    }
    std::string tail;
    for (unsigned char b : bytes) tail += digits[b % (sizeof digits - 1)];
    return tail;
}

std::string side_file_name(const std::string& target, SideFile kind) {
    size_t slash = target.rfind('/');
    std::string folder = slash == std::string::npos ? "" : target.substr(0, slash + 1);
    return folder + "." + base_of(target) + (kind == SideFile::temporary ? TEMP_MARK : OLD_MARK) + "XXXXXX";
}

void side_file_made(const std::string& path, const struct stat& st) {
    Record& r = record();
    std::lock_guard<std::mutex> hold(r.lock);
    if (!record_ready(r)) return;
    std::string line = std::to_string(static_cast<unsigned long long>(st.st_dev)) + " " +
                       std::to_string(static_cast<unsigned long long>(st.st_ino)) + " " +
                       std::to_string(path.size()) + ":" + path + "\n";
    if (::write(r.fd, line.data(), line.size()) == static_cast<ssize_t>(line.size())) r.live++;
}

void side_files_done(int count) {
    Record& r = record();
    std::lock_guard<std::mutex> hold(r.lock);
    if (r.fd < 0 || r.pid != ::getpid()) return;
    r.live -= count;
    if (r.live <= 0) {
        r.live = 0;
        if (::ftruncate(r.fd, 0) != 0) {
            // Left as it is: its files, renamed or removed, are no longer there to remove.
        }
    }
}

void chain_clean_stale_temps() {
    std::string why;
    int dir = state_folder_open(RECORDS, false, &why);
    if (dir < 0) return;
    std::string mine;
    {
        Record& r = record();
        std::lock_guard<std::mutex> hold(r.lock);
        if (r.pid == ::getpid() && r.folder == chain_state_folder()) mine = r.name;
    }
    std::vector<std::string> names;
    int listing = ::dup(dir);
    if (DIR* d = listing >= 0 ? ::fdopendir(listing) : nullptr) {
        while (struct dirent* e = ::readdir(d))
            if (std::strncmp(e->d_name, RECORD_PREFIX, sizeof RECORD_PREFIX - 1) == 0 && mine != e->d_name)
                names.push_back(e->d_name);
        ::closedir(d);
    } else if (listing >= 0) {
        ::close(listing);
    }
    for (const std::string& name : names) {
        int fd = ::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        struct stat st {};
        std::string text;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && read_all(fd, &text)) {
            clean_record(text);
            ::unlinkat(dir, name.c_str(), 0);
        }
        ::close(fd);
    }
    ::close(dir);
}
