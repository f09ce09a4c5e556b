// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/atomic_output.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "chain/chain_file_io.h"
#include "chain/chain_file_recovery.h"
#include "chain/chain_state_folder.h"
#include "cli/cli_io.h"

using file_io_detail::probe_step;

namespace {

// One output on its way: the target as the file system names it, its temporary file and
// the second name of the file it replaces. Both are noted as the writers' own
// (side_file_made) while they exist, and closed as soon as they are written: a list of any
// length holds no descriptor per file.
struct Staged {
    std::string target, temp, backup;
    bool existed = false;
};

std::string folder_of(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

int write_all(int fd, const char* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::write(fd, bytes + done, length - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<size_t>(n);
    }
    return 0;
}

// Writes `bytes` to a new temporary file beside `target` with `mode`, synced and closed.
// 0, or errno.
int write_temp(const std::string& target, const char* bytes, size_t length, mode_t mode, std::string* temp) {
    std::string name;
    int out = chain_temp_open(target, &name);
    if (out < 0) return errno;
    int error = 0;
    if (::fchmod(out, mode) != 0) error = errno;
    if (error == 0) error = write_all(out, bytes, length);
    if (error == 0 && ::fsync(out) != 0) error = errno;
    // Once fsync has passed, a failing close loses nothing: the bytes are on disk.
    ::close(out);
    if (error != 0) {
        ::unlink(name.c_str());
        side_files_done(1);
        return error;
    }
    *temp = name;
    return 0;
}

int stage(const OutputFile& file, Staged* s) {
    s->target = file.path;
    char resolved[PATH_MAX];
    if (::realpath(file.path.c_str(), resolved) != nullptr) s->target = resolved;
    struct stat st {};
    s->existed = ::stat(s->target.c_str(), &st) == 0;
    if (s->existed && S_ISDIR(st.st_mode)) return EISDIR;
    if (s->existed && !S_ISREG(st.st_mode)) return -1;
    if (s->existed && ::access(s->target.c_str(), W_OK) != 0) return errno;
    mode_t mode = s->existed ? (st.st_mode & 07777) : 0666;
    if (!s->existed) {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode &= ~mask;
    }
    return write_temp(s->target, file.bytes.data(), file.bytes.size(), mode, &s->temp);
}

// A second name for the existing target: a hard link, or a synced copy where the file
// system has none. 0, or errno.
int keep_original(Staged* s, int* steps) {
    for (int attempt = 0; attempt < 100; attempt++) {
        std::string name = side_file_name(s->target, SideFile::second_name);
        name.replace(name.size() - 6, 6, random_tail());
        if (::link(s->target.c_str(), name.c_str()) == 0) {
            struct stat st {};
            if (::lstat(name.c_str(), &st) == 0) side_file_made(name, st);
            s->backup = name;
            probe_step(steps);
            return 0;
        }
        if (errno != EEXIST) break;
    }
    std::string bytes;
    std::FILE* in = std::fopen(s->target.c_str(), "rb");
    if (in == nullptr) return errno;
    char piece[65536];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, in)) > 0) bytes.append(piece, n);
    bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) return EIO;
    struct stat st {};
    mode_t mode = ::stat(s->target.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0600;
    return write_temp(s->target, bytes.data(), bytes.size(), mode, &s->backup);
}

// The folders' entries on disk: every folder once.
void sync_folders(const std::vector<Staged>& staged) {
    std::set<std::string> folders;
    for (const Staged& s : staged) folders.insert(folder_of(s.target));
    for (const std::string& folder : folders) {
        int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) continue;
        ::fsync(fd);
        ::close(fd);
    }
}

std::string reason_of(int error) { return error < 0 ? std::string("Not a regular file") : std::strerror(error); }

}  // namespace

bool write_files_atomically(const std::vector<OutputFile>& files, std::string* failed, std::string* reason) {
    std::vector<Staged> staged(files.size());
    // Every side file noted is done once removed or renamed.
    int noted = 0;
    auto remove_all = [&staged, &noted] {
        for (Staged& s : staged) {
            if (!s.temp.empty()) ::unlink(s.temp.c_str());
            if (!s.backup.empty()) ::unlink(s.backup.c_str());
            noted += !s.temp.empty() + !s.backup.empty();
            s.temp.clear();
            s.backup.clear();
        }
        side_files_done(noted);
        noted = 0;
    };
    // What writes that were killed left goes first.
    chain_clean_stale_temps();
    int steps = 0;
    // Every file written beside its target first.
    for (size_t i = 0; i < files.size(); i++) {
        if (int error = stage(files[i], &staged[i])) {
            remove_all();
            *failed = files[i].path;
            *reason = reason_of(error);
            return false;
        }
        probe_step(&steps);
    }
    // One file replaces its target in one rename: nothing to put back.
    if (staged.size() > 1) {
        for (size_t i = 0; i < staged.size(); i++) {
            if (!staged[i].existed) continue;
            if (int error = keep_original(&staged[i], &steps)) {
                remove_all();
                *failed = files[i].path;
                *reason = reason_of(error);
                return false;
            }
        }
        sync_folders(staged);
    }
    for (size_t i = 0; i < staged.size(); i++) {
        if (::rename(staged[i].temp.c_str(), staged[i].target.c_str()) == 0) {
            staged[i].temp.clear();
            noted++;
            probe_step(&steps);
            continue;
        }
        int error = errno;
        // Back as they were: the old files under their names, the new ones gone.
        for (size_t j = 0; j < i; j++) {
            Staged& s = staged[j];
            if (!s.existed) {
                ::unlink(s.target.c_str());
                continue;
            }
            // Put back under its name; where even that fails, the old file stays whole under
            // its second name.
            ::rename(s.backup.c_str(), s.target.c_str());
            s.backup.clear();
            noted++;
        }
        remove_all();
        *failed = files[i].path;
        *reason = std::strerror(error);
        return false;
    }
    sync_folders(staged);
    remove_all();
    return true;
}

bool cli_write_file(const std::string& path, const std::string& bytes) {
    if (path == "-") {
        size_t n = std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        if (n != bytes.size() || std::fflush(stdout) != 0) {
            cli_error("standard output: " + std::string(std::strerror(errno)));
            return false;
        }
        return true;
    }
    // One file is written as every chain file is, by the chain file writer.
    char reason[FILE_REASON_SIZE];
    if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
        cli_error(path + ": " + std::strerror(EFBIG));
        return false;
    }
    if (!chain_file_write(path.c_str(), reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()),
                          reason)) {
        cli_error(path + ": " + reason);
        return false;
    }
    return true;
}

bool cli_write_files(const std::vector<OutputFile>& files) {
    std::string failed, reason;
    if (write_files_atomically(files, &failed, &reason)) return true;
    cli_error(failed + ": " + reason);
    return false;
}
