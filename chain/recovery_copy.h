// SPDX-License-Identifier: GPL-3.0-or-later
// The recovery copy an in-place write leaves while it runs: what the file held when the
// write began, and the bytes it is being given.
#pragma once

#include <cstdint>
#include <string>

struct RecoveryCopy {
    std::string path;  // the file, as realpath named it
    uint64_t device = 0, inode = 0;
    std::string old_bytes, new_bytes;
};

// The largest file an in-place write takes (its old bytes and its new ones each).
inline constexpr int64_t RECOVERY_FILE_MAX = int64_t{64} << 20;

// The copy as it is stored:
//   "BRANTHOLM RECOVERY 2\n" <path length> "\n" <path> "\n" <device> "\n" <inode> "\n"
//   <old size> "\n" <16 hex digits: FNV-1a 64 of the old bytes> "\n" <old bytes> "\n"
//   <new size> "\n" <new bytes> "\n" <16 hex digits: FNV-1a 64 of everything before> "\n"
std::string recovery_copy_text(const RecoveryCopy& copy);
// False for a copy cut short, of another version, or not one at all.
bool recovery_copy_parse(const std::string& text, RecoveryCopy* copy);
// A whole copy of the first version, which recorded only the path and the new bytes:
//   "BRANTHOLM RECOVERY 1\n" <path length> "\n" <path> "\n" <length> "\n" <bytes> "\n"
//   <16 hex digits: FNV-1a 64 of everything before the digits> "\n"
// `copy` then has no device, inode or old bytes.
bool recovery_copy_parse_first(const std::string& text, RecoveryCopy* copy);

// The start of the names of the copies of `path`: "save-" and 16 hex digits of its hash,
// then "-"; the name ends in six random characters.
std::string recovery_copy_prefix(const std::string& path);
inline constexpr char RECOVERY_COPY_PREFIX[] = "save-";

// Whether `now` is what the write of the copy's new bytes over its old ones could have
// left when it stopped: the old bytes (the size grown with zeros to the new size, as the
// room is reserved first), then new bytes over their start, up to the new bytes cut to
// their size.
bool recovery_could_have_left(const RecoveryCopy& copy, const std::string& now);
