// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/format_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Reads up to `limit` bytes of `fd`, no further.
bool read_all(int fd, int64_t limit, std::string* out, int64_t* total, int* error) {
    std::string data;
    char block[65536];
    int64_t seen = 0;
    for (;;) {
        ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0) {
            // A signal that interrupts the call before any byte arrives is not a failure, so the
            // read is tried again.
            if (errno == EINTR) continue;
            *error = errno;
            return false;
        }
        if (n == 0) break;
        // The last block can run past the limit: with 100 bytes of room left and 65,536 just read,
        // only 100 are kept. `seen` still counts the whole block, which is why it is capped at
        // `limit` on the way out.
        int64_t room = limit - static_cast<int64_t>(data.size());
        if (room > 0) data.append(block, static_cast<size_t>(n < room ? n : room));
        seen += n;
        if (static_cast<int64_t>(data.size()) >= limit) break;
    }
    *out = std::move(data);
    *total = seen < limit ? seen : limit;
    return true;
}

}  // namespace

bool format_file_read(const std::string& path, std::string* content, int64_t* size, std::string* reason) {
    int error = 0;
    std::string data;
    int64_t total = 0;
    if (path == "-") {
        if (!read_all(STDIN_FILENO, FORMAT_FILE_MAX + 1, &data, &total, &error)) {
            *reason = std::strerror(error);
            return false;
        }
    } else {
        // O_NONBLOCK keeps open from waiting for a writer when the path is a FIFO, so the type
        // check below gets its chance to refuse it.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            *reason = std::strerror(errno);
            return false;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            // Kept before close, which may overwrite errno.
            error = errno;
            ::close(fd);
            *reason = std::strerror(error);
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            ::close(fd);
            *reason = S_ISDIR(st.st_mode) ? "Is a directory" : "Not a regular file";
            return false;
        }
        // A file's size is its status's: past the limit, no more than the part kept is read.
        int64_t limit = st.st_size > FORMAT_FILE_MAX ? 65536 : FORMAT_FILE_MAX + 1;
        bool ok = read_all(fd, limit, &data, &total, &error);
        ::close(fd);
        // For a file over the limit, `total` is at most 65,536 here and the status's size takes
        // its place. A file that gave more bytes than its status told keeps the count read.
        if (st.st_size > total) total = st.st_size;
        if (!ok) {
            *reason = std::strerror(error);
            return false;
        }
    }
    // Still needed for standard input over the limit, and for a file that grew past it after
    // fstat: both arrive with FORMAT_FILE_MAX + 1 bytes.
    if (total > FORMAT_FILE_MAX && data.size() > 65536) data.resize(65536);
    *content = std::move(data);
    *size = total;
    return true;
}
