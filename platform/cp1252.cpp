// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cp1252.h"

#include <cstdint>

namespace {

// Code points of bytes 0x80..0x9F; 0 where the code page has no character (the byte is
// then kept as the C1 control of the same value).
constexpr char32_t HIGH[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                               0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                               0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                               0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Encodes one code point in one, two or three bytes. No four-byte form is needed, since
// cp1252_char yields nothing above U+2122. The euro sign, U+20AC, becomes E2 82 AC.
void put_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char to_byte(char32_t c) {
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (int i = 0; i < 32; i++)
        if (HIGH[i] == c && c != 0) return static_cast<char>(0x80 + i);
    // The five bytes without a character (81, 8D, 8F, 90, 9D) map to themselves and so survive a
    // round trip. U+0080 does not: its byte is taken by the euro sign, so it becomes '?'.
    if (c >= 0x80 && c <= 0x9F && HIGH[c - 0x80] == 0) return static_cast<char>(c);
    return '?';
}

}  // namespace

char32_t cp1252_char(unsigned char b) {
    if (b >= 0x80 && b <= 0x9F && HIGH[b - 0x80] != 0) return HIGH[b - 0x80];
    return b;
}

char cp1252_byte(char32_t c) { return to_byte(c); }

std::string cp1252_to_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 4);
    for (char ch : text) put_utf8(out, cp1252_char(static_cast<unsigned char>(ch)));
    return out;
}

std::string utf8_to_cp1252(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<unsigned char>(text[i]);
        int extra = b < 0x80 ? 0 : (b & 0xE0) == 0xC0 ? 1 : (b & 0xF0) == 0xE0 ? 2 : (b & 0xF8) == 0xF0 ? 3 : -1;
        // A stray continuation byte, a lead of F8 or more, or a sequence cut off by the end of the
        // text costs one '?' and one byte.
        if (extra < 0 || (extra > 0 && i + static_cast<size_t>(extra) >= text.size())) {
            out += '?';
            i++;
            continue;
        }
        // The mask keeps the lead byte's payload: 5, 4 or 3 bits for 1, 2 or 3 continuation bytes.
        char32_t c = extra == 0 ? b : (b & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; k++) {
            auto d = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((d & 0xC0) != 0x80) ok = false;
            c = (c << 6) | (d & 0x3F);
        }
        // Only the lead byte is skipped, so the bytes after it are read afresh: C3 41 gives "?A".
        if (!ok) {
            out += '?';
            i++;
            continue;
        }
        out += to_byte(c);
        i += static_cast<size_t>(extra) + 1;
    }
    return out;
}
