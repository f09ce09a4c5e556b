// SPDX-License-Identifier: GPL-3.0-or-later
// The steps the chain file writers share: chunked writes that count their system calls
// (for fault injection), and syncing a folder after a rename or an unlink.
#pragma once

#include <cstdint>
#include <string>

namespace file_io_detail {

// Takes the lock a whole write of the file holds (flock on `fd`), waiting a few seconds
// for a write in progress; 0, EWOULDBLOCK when it is still held, or the errno.
int lock_for_write(int fd);
// Counts one system call that changed a file or a folder and calls the probe.
void probe_step(int* steps);
// Writes `length` bytes at `offset` (-1: at the file position); 0 or the errno.
int write_all(int fd, const uint8_t* bytes, int64_t length, int64_t offset, int* steps);
// Makes a rename or unlink in `folder` durable, as far as the file system allows.
void sync_folder(const std::string& folder);

}  // namespace file_io_detail

// The recovery folder's name in the state folder.
inline constexpr char RECOVERY_FOLDER[] = "recovery";

// Once `path` (as realpath names it) has been written whole, the recovery copies of earlier
// saves of it that no write holds are out of date: they are removed.
void recovery_copies_superseded(const std::string& path);
