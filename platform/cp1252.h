// SPDX-License-Identifier: GPL-3.0-or-later
// Windows-1252, the 8-bit code page of every text the program shows.
//
// Bytes 0x00..0x7F and 0xA0..0xFF are the Unicode code points of the same value;
// 0x80..0x9F hold the typographic characters of the table in cp1252.cpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// A UTF-8 literal made Windows-1252 at compile time: CP1252("Plus aigü (10 kHz)").text.
// Only the characters U+0000..U+007F and U+00A0..U+00FF may be used.
template <size_t N>
struct Cp1252Text {
    char text[N] = {};
    size_t length = 0;
    consteval Cp1252Text(const char (&utf8)[N]) {
        size_t i = 0;
        while (i + 1 < N) {
            unsigned char c = static_cast<unsigned char>(utf8[i]);
            if (c < 0x80) {
                text[length++] = static_cast<char>(c);
                i += 1;
            } else if ((c & 0xE0) == 0xC0 && c >= 0xC2 && c <= 0xC3) {
                unsigned char d = static_cast<unsigned char>(utf8[i + 1]);
                text[length++] = static_cast<char>(((c & 0x1F) << 6) | (d & 0x3F));
                i += 2;
            } else {
                throw "a character outside Latin-1 in a Windows-1252 literal";
            }
        }
        text[length] = '\0';
    }
    constexpr operator const char*() const { return text; }
};

#define CP1252(literal)                                         \
    ([]() -> const char* {                                      \
        static constexpr ::Cp1252Text converted{literal};       \
        return converted.text;                                  \
    }())

// The character of one Windows-1252 byte.
char32_t cp1252_char(unsigned char byte);
// The Windows-1252 byte of a character, '?' where the code page lacks it.
char cp1252_byte(char32_t c);

// Windows-1252 to UTF-8; every byte has a character.
std::string cp1252_to_utf8(std::string_view text);
// UTF-8 to Windows-1252; characters the code page lacks, and malformed bytes, become '?'.
std::string utf8_to_cp1252(std::string_view text);
