// Reading and writing whole chain files. Paths are in the file system's own encoding.
#pragma once

#include <cstddef>
#include <cstdint>

inline constexpr size_t FILE_REASON_SIZE = 256;

// Reads at most `capacity` bytes of the regular file at `path` into `dest`. On success
// *count is the number of bytes read and *file_size the size of the whole file. On
// failure returns false, leaves `dest` untouched and puts the system's reason in `reason`.
bool chain_file_read(const char* path, uint8_t* dest, int capacity, int* count,
                     int64_t* file_size, char* reason);

// Replaces the file at `path` with `length` bytes: they go to a temporary file in the
// same folder, which is renamed over the target only once every byte is on disk. On
// failure the old file is untouched and `reason` holds the system's reason.
bool chain_file_write(const char* path, const uint8_t* bytes, int length, char* reason);
