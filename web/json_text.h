// SPDX-License-Identifier: GPL-3.0-or-later
// A UTF-8 text as a JSON string literal.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// Wraps the text in quotes, escaping byte by byte; input isn't checked for valid UTF-8.
inline std::string json_text(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up would be negative and pass the < 0x20
        // test.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}
