// SPDX-License-Identifier: GPL-3.0-or-later
#include "chain/recovery_copy.h"

#include <algorithm>
#include <cstdio>

namespace {

// Stores the old and new contents of a file being written as one checksummed text, reads it back,
// and judges whether a file's present content could stem from that write. The parsers check the
// first line and the closing hash before walking the fields with a running position. They fill a
// local copy and hand it over at the end, so a failed parse leaves the caller's unchanged. Path
// and contents are found by length, so they may contain newlines.
constexpr char MAGIC[] = "BRANTHOLM RECOVERY 2\n";

uint64_t fnv1a(const char* s, size_t n) {
    uint64_t h = 14695981039346656037ull;
    for (size_t i = 0; i < n; i++) {
        // Without the cast, bytes from 0x80 up could be sign-extended and change the hash, and
        // copies already stored would no longer match.
        h ^= static_cast<unsigned char>(s[i]);
        h *= 1099511628211ull;
    }
    return h;
}

std::string hex(uint64_t v) {
    char text[20];
    // Zero padding keeps every hash at 16 digits, the width the parsers count on.
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// Reads a decimal number (at most 20 digits) ended by '\n' at *at.
bool read_number(const std::string& s, size_t* at, uint64_t* value) {
    size_t end = s.find('\n', *at);
    if (end == std::string::npos || end == *at || end - *at > 20) return false;
    uint64_t v = 0;
    for (size_t i = *at; i < end; i++) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + static_cast<uint64_t>(s[i] - '0');
    }
    *value = v;
    *at = end + 1;
    return true;
}

// `n` bytes then '\n' at *at.
bool read_bytes(const std::string& s, size_t* at, uint64_t n, size_t end, std::string* out) {
    // Testing n against end first keeps end - n from wrapping on a huge length.
    if (n > end || *at > end - n || *at + n >= end || s[*at + n] != '\n') return false;
    *out = s.substr(*at, n);
    *at += n + 1;
    return true;
}

}  // namespace

std::string recovery_copy_text(const RecoveryCopy& c) {
    std::string s = MAGIC;
    s += std::to_string(c.path.size()) + "\n" + c.path + "\n" + std::to_string(c.device) + "\n" +
         std::to_string(c.inode) + "\n" + std::to_string(c.old_bytes.size()) + "\n" +
         hex(fnv1a(c.old_bytes.data(), c.old_bytes.size())) + "\n" + c.old_bytes + "\n" +
         std::to_string(c.new_bytes.size()) + "\n" + c.new_bytes + "\n";
    return s + hex(fnv1a(s.data(), s.size())) + "\n";
}

bool recovery_copy_parse(const std::string& s, RecoveryCopy* c) {
    size_t magic = sizeof MAGIC - 1;
    if (s.size() < magic + 17 || s.compare(0, magic, MAGIC) != 0) return false;
    // The trailer is 16 digits and a newline. The size check above keeps this subtraction from
    // wrapping.
    size_t body = s.size() - 17;
    if (s.compare(body, 17, hex(fnv1a(s.data(), body)) + "\n") != 0) return false;
    size_t at = magic;
    uint64_t n = 0, old_size = 0;
    RecoveryCopy r;
    if (!read_number(s, &at, &n) || !read_bytes(s, &at, n, body, &r.path)) return false;
    if (!read_number(s, &at, &r.device) || !read_number(s, &at, &r.inode) || !read_number(s, &at, &old_size))
        return false;
    if (at + 17 > body || s[at + 16] != '\n') return false;
    std::string old_sum = s.substr(at, 16);
    at += 17;
    if (!read_bytes(s, &at, old_size, body, &r.old_bytes) ||
        old_sum != hex(fnv1a(r.old_bytes.data(), r.old_bytes.size())))
        return false;
    // The new bytes and their newline must end exactly at the trailer, so nothing extra can sit
    // between.
    if (!read_number(s, &at, &n) || at + n + 1 != body || s[at + n] != '\n') return false;
    r.new_bytes = s.substr(at, n);
    if (r.path.empty() || r.path[0] != '/') return false;
    *c = std::move(r);
    return true;
}

bool recovery_copy_parse_first(const std::string& s, RecoveryCopy* c) {
    static const char first[] = "BRANTHOLM RECOVERY 1\n";
    size_t magic = sizeof first - 1;
    if (s.size() < magic + 17 || s.compare(0, magic, first) != 0) return false;
    size_t body = s.size() - 17;
    if (s.compare(body, 17, hex(fnv1a(s.data(), body)) + "\n") != 0) return false;
    size_t at = magic;
    uint64_t n = 0;
    RecoveryCopy r;
    if (!read_number(s, &at, &n) || !read_bytes(s, &at, n, body, &r.path)) return false;
    if (!read_number(s, &at, &n) || at + n + 1 != body || s[at + n] != '\n') return false;
    r.new_bytes = s.substr(at, n);
    if (r.path.empty() || r.path[0] != '/') return false;
    *c = std::move(r);
    return true;
}

std::string recovery_copy_prefix(const std::string& path) {
    // Different paths could share a hash, so a matching name alone does not prove whose copy it
    // is; the path stored inside does.
    return RECOVERY_COPY_PREFIX + hex(fnv1a(path.data(), path.size())) + "-";
}

bool recovery_could_have_left(const RecoveryCopy& c, const std::string& now) {
    const std::string &old_bytes = c.old_bytes, &new_bytes = c.new_bytes;
    if (now == new_bytes || now == old_bytes) return true;
    size_t grown = std::max(old_bytes.size(), new_bytes.size());
    // With 10 old bytes and 4 new ones, only length 10 goes on from here: a file already cut to 4
    // had to equal the new bytes above.
    if (now.size() != old_bytes.size() && now.size() != grown) return false;
    // now = new[0, k) + base[k, size): base is the old bytes with zeros to the size.
    size_t size = now.size();
    auto base = [&](size_t i) { return i < old_bytes.size() ? old_bytes[i] : '\0'; };
    size_t prefix = 0, most = std::min(size, new_bytes.size());
    while (prefix < most && now[prefix] == new_bytes[prefix]) prefix++;
    size_t suffix = 0;
    while (suffix < size && now[size - 1 - suffix] == base(size - 1 - suffix)) suffix++;
    // The new start and the old rest must meet or overlap. Old "abcdef" and new "XYZ" with now
    // "XYcdef" give prefix 2 and suffix 4: 6 - 4 <= 2 holds. "XbZdef" gives 1 and 3, and 6 - 3 <=
    // 1 fails.
    return size - suffix <= prefix;
}
