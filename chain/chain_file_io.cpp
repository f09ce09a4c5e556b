#include "chain/chain_file_io.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(char* reason, int error) {
    std::snprintf(reason, FILE_REASON_SIZE, "%s", std::strerror(error));
    return false;
}

bool fail_text(char* reason, const char* text) {
    std::snprintf(reason, FILE_REASON_SIZE, "%s", text);
    return false;
}

}  // namespace

bool chain_file_read(const char* path, uint8_t* dest, int capacity, int* count,
                     int64_t* file_size, char* reason) {
    int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return fail(reason, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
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
    if (capacity > static_cast<int>(sizeof scratch)) capacity = sizeof scratch;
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

    std::string temp = target + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail(reason, errno);
    mode_t mode = exists ? (st.st_mode & 07777) : 0666;
    if (!exists) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    int error = 0;
    if (::fchmod(fd, mode) != 0) error = errno;
    int64_t done = 0;
    while (error == 0 && done < length) {
        ssize_t n = ::write(fd, bytes + done, static_cast<size_t>(length - done));
        if (n < 0) {
            if (errno == EINTR) continue;
            error = errno;
        } else {
            done += n;
        }
    }
    if (error == 0 && ::fsync(fd) != 0) error = errno;
    if (::close(fd) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temp.c_str(), target.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temp.c_str());
        return fail(reason, error);
    }
    return true;
}
