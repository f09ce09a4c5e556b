// SPDX-License-Identifier: GPL-3.0-or-later
// The steps that in-place writes and the start-up recovery share: writing a file over
// itself, reading one whole, taking its lock, and the copies of a recovery folder.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace recovery_detail {

// The file's new bytes over its old ones: room for all of them secured first (a full disk
// leaves the old content whole), then written, the rest cut off, synced. *touched: the file
// may no longer hold its old bytes. 0 or the errno.
int overwrite(int fd, const std::string& bytes, int* steps, bool* touched);
// The whole of a file of at most `most` bytes; false when larger or unreadable.
bool read_fd(int fd, int64_t most, std::string* out);
// Opens the regular file at `path` for writing and takes the lock of a whole write, on the
// file the path names once the lock is had (a replacing write may have put another there
// meanwhile). 0 or the errno (EWOULDBLOCK: another write holds it).
int open_locked(const std::string& path, int* fd, struct stat* st);
// A new file `prefix` + six characters in the folder `dir`, owner only. -1 with errno.
int create_in(int dir, const std::string& prefix, std::string* name);
// The names in the folder `dir` that start with `prefix`.
std::vector<std::string> names_in(int dir, const std::string& prefix);
// Opens the copy `name` of `dir`: a regular file of this user's (else -1 and *foreign),
// locked (else -1: a write in progress holds it).
int open_copy(int dir, const std::string& name, bool* foreign);
// The longest copy read: the old bytes and the new, and the lines around them.
int64_t copy_text_max();
// Removes the copies of `path` in `dir` that no write holds: whole ones of that file, and
// ones cut short.
void remove_copies_of(int dir, const std::string& path);

}  // namespace recovery_detail
