// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing whole chain files. Paths are in the file system's own encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t FILE_REASON_SIZE = 256;

// Reads at most `capacity` bytes of the regular file at `path` into `dest`. On success
// *count is the number of bytes read and *file_size the size of the whole file. On
// failure returns false, leaves `dest` untouched and puts the system's reason in `reason`.
bool chain_file_read(const char* path, uint8_t* dest, int capacity, int* count,
                     int64_t* file_size, char* reason);

// Replaces the file at `path` with `length` bytes: they go to a temporary file in the
// same folder (`path` + ".bh" + 6 characters, locked while it is written), which is
// renamed over the target only once every byte is on disk. Temporary files of that
// pattern left in the folder by a write that was killed are removed first. On failure
// the old file is untouched and `reason` holds the system's reason.
bool chain_file_write(const char* path, const uint8_t* bytes, int length, char* reason);

// A new temporary file beside `target` (`target` + ".bh" + 6 characters), locked, and
// still under its name once locked. The lock is held until the descriptor is closed: keep
// it open until the file is renamed or removed. -1 with errno on failure.
int chain_temp_open(const std::string& target, std::string* temp);

// Removes from `folder` the temporary files of that pattern that writes which were killed
// left behind: regular files of this user that no write holds locked.
void chain_clean_stale_temps(const std::string& folder);

// Rewrites the existing file at `path` where it stands (its hard links and its folder stay
// as they are), recoverably: the new bytes are first written and synced to a recovery copy
// in chain_recovery_folder(), then over the file, which is synced, and only then is the
// copy removed. A crash at any moment leaves the old file whole or a whole recovery copy
// that chain_file_recover() writes over it. On failure `reason` holds the reason; the old
// file is then whole, or its recovery copy is kept.
bool chain_file_write_in_place(const char* path, const uint8_t* bytes, int length, char* reason);

// Where in-place writes keep their recovery copies: $XDG_STATE_HOME/brantholm/recovery,
// else $HOME/.local/state/brantholm/recovery. "" when neither variable is set.
std::string chain_recovery_folder();

// A recovery copy found at start.
struct RecoveredFile {
    std::string path;    // the file it belongs to
    bool restored;       // the file now holds the copy's bytes; else `reason` says why not
    std::string reason;
};
// Finishes the in-place writes a crash interrupted: every whole recovery copy no running
// write holds is written over its file and removed; a copy cut short (the crash came
// before the file was touched) is removed alone. Returns the files written or failed.
std::vector<RecoveredFile> chain_file_recover();

// Fault injection for tests: the writers write at most `chunk` bytes per call (0: all at
// once) and call `step` after each system call that changes a file or a folder, counted
// from 1 within one write.
struct FileWriteProbe {
    int chunk = 0;
    void (*step)(int) = nullptr;
};
extern FileWriteProbe file_write_probe;
