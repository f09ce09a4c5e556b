// SPDX-License-Identifier: GPL-3.0-or-later
// Hex text: bytes as one or two hex digits, with or without "0x" or "$", either case,
// separated by blanks, tabs, commas or line breaks. "//", "#" and ";" begin a comment that
// runs to the end of the line. A run of numbers is hex even when it has only decimal
// digits: "4,60,26" is the three bytes 0x04, 0x60, 0x26.
#include <cctype>
#include <cstdio>

#include "formats/format_registry.h"

namespace {

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool is_separator(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r' || c == '\n'; }

}  // namespace

TextRead read_hex_text(std::string_view s) {
    TextRead out;
    NamedChain chain;
    int line = 1;
    size_t i = 0, n = s.size();
    while (i < n) {
        char c = s[i];
        if (c == '\n') {
            line++;
            i++;
            continue;
        }
        if (is_separator(c)) {
            i++;
            continue;
        }
        if (c == '#' || c == ';' || (c == '/' && i + 1 < n && s[i + 1] == '/')) {
            while (i < n && s[i] != '\n') i++;
            continue;
        }
        size_t start = i;
        while (i < n && !is_separator(s[i]) && s[i] != '#' && s[i] != ';' &&
               !(s[i] == '/' && i + 1 < n && s[i + 1] == '/'))
            i++;
        std::string_view token = s.substr(start, i - start);
        std::string_view digits = token;
        if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X'))
            digits.remove_prefix(2);
        else if (digits.size() > 1 && digits[0] == '$')
            digits.remove_prefix(1);
        int hi = digits.empty() ? -1 : hex_digit(digits[0]);
        int lo = digits.size() == 2 ? hex_digit(digits[1]) : 0;
        if (digits.empty() || digits.size() > 2 || hi < 0 || lo < 0) {
            std::string shown(token.substr(0, 24));
            out.fail(line, "\"" + shown + "\" is not a byte of one or two hex digits");
            return out;
        }
        if (chain.bytes.empty() && chain.source_length == 0) chain.line = line;
        if (chain.source_length < TEXT_CHAIN_MAX)
            chain.bytes.push_back(static_cast<uint8_t>(digits.size() == 2 ? hi * 16 + lo : hi));
        chain.source_length++;
    }
    if (chain.source_length == 0) {
        out.fail(line, "no bytes");
        return out;
    }
    out.chains.push_back(std::move(chain));
    out.ok = true;
    return out;
}

namespace {

// Sixteen bytes a line, two lower-case digits each.
std::string write_hex_text(const std::vector<NamedChain>& chains, ChipId) {
    const std::vector<uint8_t>& bytes = chains.front().bytes;
    std::string out;
    for (size_t i = 0; i < bytes.size(); i++) {
        char text[4];
        std::snprintf(text, sizeof text, "%02x", bytes[i]);
        out += text;
        out += (i + 1) % 16 == 0 || i + 1 == bytes.size() ? "\n" : " ";
    }
    return out;
}

bool always(std::string_view) { return true; }

}  // namespace

const ChainFormatEntry hex_text_format = {
    .id = ChainFormat::Hex,
    .name = "hex",
    .extensions = ".hex .txt",
    .title_fr = "Texte hexadécimal",
    .title_en = "Hex text",
    .reading = "hex text",
    .kind = FormatKind::Text,
    .rank = 40,
    .suggested = always,
    .read = [](std::string_view content, ChipId) { return read_hex_text(content); },
    .write = write_hex_text,
};
