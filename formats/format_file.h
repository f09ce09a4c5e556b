// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a whole file (or standard input) for the format readers.
#pragma once

#include <cstdint>
#include <string>

// Text files larger than this are read only up to a chain's length, as raw bytes.
inline constexpr int64_t FORMAT_FILE_MAX = 64 * 1024 * 1024;

// Reads the regular file at `path` ("-": standard input) into `content`: the whole file
// when it is at most FORMAT_FILE_MAX bytes, else its first 65,536 (and nothing past them
// is read). *size is the size of the whole file as its status gives it; for standard
// input, FORMAT_FILE_MAX + 1 when it holds more than the limit (it is read no further). On failure returns false with the system's reason in `reason` and
// leaves `content` as it was.
bool format_file_read(const std::string& path, std::string* content, int64_t* size, std::string* reason);
