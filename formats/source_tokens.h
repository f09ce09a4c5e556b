// Tokens of C and Python sources, as far as finding lists of numbers needs them.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

enum class TokenKind { Identifier, Number, String, Punct };

struct SourceToken {
    TokenKind kind;
    std::string_view text;
    size_t offset;  // where it begins in the content
    int line;       // from 1
};

// C and C++: "//" and "/* */" comments, string and character literals, preprocessor
// lines; the lines of "#if 0" blocks (and of their nested conditionals) are left out.
std::vector<SourceToken> c_tokens(std::string_view content);
// Python: "#" comments, string literals (also triple-quoted).
std::vector<SourceToken> python_tokens(std::string_view content);

// A whole integer literal of C (0x, 0b, octal, decimal; u/l suffixes, ' separators) or of
// Python (0x, 0o, 0b, decimal; _ separators). False when the text is no such literal.
bool c_integer(std::string_view text, long long* value);
bool python_integer(std::string_view text, long long* value);
