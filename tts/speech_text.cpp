// SPDX-License-Identifier: GPL-3.0-or-later
#include "tts/speech_text.h"

namespace {

// Length of the well-formed UTF-8 sequence at `s[i]`, 0 when there is none.
size_t utf8_length(const std::string& s, size_t i, unsigned* code) {
    const auto byte = [&](size_t j) { return static_cast<unsigned char>(s[j]); };
    unsigned c = byte(i);
    size_t n;
    unsigned min;
    if (c < 0x80) {
        *code = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2, min = 0x80, c &= 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3, min = 0x800, c &= 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4, min = 0x10000, c &= 0x07;
    } else {
        return 0;
    }
    // Tested before the loop so that byte() stays inside the string; a sequence cut off by the end
    // of the text counts as malformed.
    if (i + n > s.size()) return 0;
    for (size_t j = 1; j < n; j++) {
        if ((byte(i + j) & 0xC0) != 0x80) return 0;
        c = (c << 6) | (byte(i + j) & 0x3F);
    }
    // The minimum for each length rejects overlong forms: C0 8A decodes to 0x0A, below 0x80, so a
    // control character cannot pass in a longer spelling.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
    *code = c;
    return n;
}

bool is_control(unsigned code) { return code < 0x20 || (code >= 0x7F && code <= 0x9F); }

}  // namespace

std::string speech_plain_text(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        unsigned code = 0;
        size_t n = utf8_length(text, i, &code);
        if (n == 0 || is_control(code)) {
            out += ' ';
            // A malformed byte is skipped alone, so decoding resumes at the next byte; a control
            // character is skipped whole, so the two bytes C2 85 give one space.
            i += n == 0 ? 1 : n;
        } else {
            out.append(text, i, n);
            i += n;
        }
    }
    return out;
}
