// SPDX-License-Identifier: GPL-3.0-or-later
// Reading and writing whole chain files. Paths are in the file system's own encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

inline constexpr size_t FILE_REASON_SIZE = 256;
// The reason given when another write of the same file holds it.
inline constexpr char FILE_BUSY[] = "Le fichier est en cours d'enregistrement par un autre programme";

// Reads at most `capacity` bytes of the regular file at `path` into `dest`. On success
// *count is the number of bytes read and *file_size the size of the whole file. On
// failure returns false, leaves `dest` untouched and puts the system's reason in `reason`.
bool chain_file_read(const char* path, uint8_t* dest, int capacity, int* count,
                     int64_t* file_size, char* reason);

// Replaces the file at `path` with `length` bytes: they go to a temporary file in the
// same folder (side_file_name in chain/chain_state_folder.h), which is renamed over the
// target only once every byte is on disk. The old file is locked meanwhile (an in-place
// write of it waits, or this write does). What killed writes left is removed first
// (chain_clean_stale_temps), and once the file is in place the recovery copies of earlier
// in-place saves of it go. On failure the old file is untouched and `reason` holds the
// system's reason.
bool chain_file_write(const char* path, const uint8_t* bytes, int length, char* reason);

// A new temporary file beside `target`, noted as the writers' own (side_file_made) so that
// it is removed should the process be killed before it is renamed or removed; the caller
// calls side_files_done(1) once it is either. -1 with errno on failure.
int chain_temp_open(const std::string& target, std::string* temp);

// Rewrites the existing file at `path` where it stands (its hard links and its folder stay
// as they are), recoverably. The file is locked for the whole rewrite (a second save of it
// waits a few seconds, then fails with FILE_BUSY). The new bytes, with what the file holds
// (its device, inode, size and bytes), are first written and synced to a recovery copy in
// chain_recovery_folder(), then over the file, which is synced, and only then is the copy
// removed, with every older copy of the file. A crash at any moment leaves the old file
// whole or a whole recovery copy that chain_file_recover() finishes. On failure `reason`
// holds the reason and the old file is whole (put back from the copy's old bytes where the
// write had begun), or, should even that fail, its recovery copy is kept.
bool chain_file_write_in_place(const char* path, const uint8_t* bytes, int length, char* reason);

// Where in-place writes keep their recovery copies: chain_state_folder() + "/recovery".
// "" when there is no state folder.
std::string chain_recovery_folder();

// What became of a recovery copy found at start.
enum class RecoveryOutcome {
    restored,  // the file was old, or part old part new: it now holds the copy's bytes
    failed,    // it could not be written (`reason`); the copy stays for the next start
    kept,      // the file changed since (another save, another program): not written; the
               // copy's bytes are kept in the file `copy`
    ignored,   // not applied, left where it is (`reason`): a copy of another user's, a file
               // this user cannot write, or a recovery folder that is not the user's own
};
struct RecoveredFile {
    std::string path;  // the file it belongs to; for an unsafe folder, the folder
    bool restored;     // outcome == restored
    std::string reason;
    RecoveryOutcome outcome = RecoveryOutcome::restored;
    std::string copy;  // kept: where the copy's bytes are
};
// Finishes the in-place writes a crash interrupted. Each whole recovery copy that no
// running write holds is applied when its file is still the one the save began on (device
// and inode) and holds the old bytes or a mix of old and new that the interrupted write
// could have left; a copy cut short (the crash came before the file was touched) or whose
// file already holds its bytes is removed alone. Returns what became of every other copy.
std::vector<RecoveredFile> chain_file_recover();

// Fault injection for tests: the writers write at most `chunk` bytes per call (0: all at
// once) and call `step` after each system call that changes a file or a folder, counted
// from 1 within one write. A write waits at most `lock_wait_ms` for another write of the
// same file.
struct FileWriteProbe {
    int chunk = 0;
    void (*step)(int) = nullptr;
    int lock_wait_ms = 5000;
    void (*temp_named)() = nullptr;  // called once a new temporary file has its name on disk
};
extern FileWriteProbe file_write_probe;
