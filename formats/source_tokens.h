// SPDX-License-Identifier: GPL-3.0-or-later
// Tokens of C and Python sources, as far as finding lists of numbers needs them.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

enum class TokenKind { Identifier, Number, String, Punct };

struct SourceToken {
    TokenKind kind;
    std::string_view text;
    size_t offset;  // where it begins in the content
    int line;       // from 1
};

class SourceScanner;

// The tokens of a source read as they are asked for: reading a large source holds the
// tokens still in reach, not all of them.
class TokenStream {
  public:
    TokenStream(std::string_view content, bool python);
    ~TokenStream();
    TokenStream(const TokenStream&) = delete;
    TokenStream& operator=(const TokenStream&) = delete;
    // Whether token `i` exists (it is read if need be).
    bool has(size_t i) { return i < base_ + tokens_.size() || read_to(i); }
    // Token `i`, after has(i) said it exists and while it is not released.
    const SourceToken& operator[](size_t i) const { return tokens_[i - base_]; }
    // The tokens before `before` are asked for no more (they go a few thousand at a time);
    // first(): the first token still held.
    void release(size_t before);
    size_t first() const { return base_; }

  private:
    bool read_to(size_t i);
    std::vector<SourceToken> tokens_;  // from index base_ on
    std::unique_ptr<SourceScanner> scanner_;
    bool python_;
    size_t base_ = 0;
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
