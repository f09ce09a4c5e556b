// SPDX-License-Identifier: GPL-3.0-or-later
#include "formats/source_tokens.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace {

bool ident_start(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool ident_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

// Holds the reading position over the content and appends to a token vector that its owner keeps.
// Both step methods read s[i] at once, so more() must hold before a call, and a call may append
// nothing, as for a blank or a comment. Token texts are views into s: the content has to outlive
// them.
class SourceScanner {
  public:
    SourceScanner(std::string_view s, std::vector<SourceToken>& tokens) : s(s), tokens(tokens) {}
    std::string_view s;
    size_t i = 0;
    int line = 1;
    std::vector<SourceToken>& tokens;
    bool line_start = true;  // C: nothing but blanks since the line began
    int skipping = 0;        // C: depth of conditionals inside an "#if 0" block
    void c_step();
    void python_step();

    bool more() const { return i < s.size(); }
    char at(size_t k) const { return i + k < s.size() ? s[i + k] : '\0'; }
    // The line count moves only here, so text that may hold a line break has to be passed with
    // step(); a bare i++ is for characters known to be something else.
    void step() {
        if (s[i] == '\n') line++;
        i++;
    }
    void to_line_end() {
        while (more() && s[i] != '\n') i++;
    }
    // The token keeps its quotes and gets the line on which it opens, even when it runs over
    // several.
    void quoted(char quote, bool triple) {
        size_t start = i;
        int start_line = line;
        i += triple ? 3 : 1;
        while (more()) {
            // The escaped character is passed together with its backslash, so an escaped quote
            // does not close the literal and an escaped line break carries it onto the next line.
            if (s[i] == '\\' && i + 1 < s.size()) {
                step();
                step();
                continue;
            }
            if (!triple && s[i] == '\n') break;  // an unterminated literal ends with its line
            if (s[i] == quote && (!triple || (at(1) == quote && at(2) == quote))) {
                i += triple ? 3 : 1;
                break;
            }
            step();
        }
        tokens.push_back({TokenKind::String, s.substr(start, i - start), start, start_line});
    }
    // Identifiers, numbers (with everything a literal may hold) and single punctuation.
    void plain() {
        size_t start = i;
        char c = s[i];
        if (ident_start(c)) {
            while (more() && ident_char(s[i])) i++;
            tokens.push_back({TokenKind::Identifier, s.substr(start, i - start), start, line});
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && std::isdigit(static_cast<unsigned char>(at(1))))) {
            // A sign belongs to the number only after an exponent letter: 1e-5 is one token, 1-5
            // is three. The first character always passes an earlier test, so s[i - 1] is read
            // only once something has been taken.
            while (more() && (ident_char(s[i]) || s[i] == '.' || s[i] == '\'' ||
                              ((s[i] == '+' || s[i] == '-') && (s[i - 1] == 'e' || s[i - 1] == 'E' ||
                                                                s[i - 1] == 'p' || s[i - 1] == 'P'))))
                i++;
            tokens.push_back({TokenKind::Number, s.substr(start, i - start), start, line});
        } else {
            // Whatever is left becomes a token of one byte, so plain() appends exactly one token
            // per call; python_step() relies on this when it takes tokens.back().
            i++;
            tokens.push_back({TokenKind::Punct, s.substr(start, 1), start, line});
        }
    }
};

namespace {

// The directive word of a preprocessor line starting at `p` ("#  if 0" -> "if").
std::string_view directive(std::string_view s, size_t p, std::string_view* rest) {
    p++;
    while (p < s.size() && (s[p] == ' ' || s[p] == '\t')) p++;
    size_t start = p;
    while (p < s.size() && ident_char(s[p])) p++;
    std::string_view word = s.substr(start, p - start);
    size_t end = s.find('\n', p);
    *rest = s.substr(p, (end == std::string_view::npos ? s.size() : end) - p);
    return word;
}

// Only the first word counts, cut at a blank or a slash: "0 // off" gives "0" and is false, while
// "(0)" or the name of a macro is not, and its block is read.
bool is_false_condition(std::string_view rest) {
    size_t a = rest.find_first_not_of(" \t");
    if (a == std::string_view::npos) return false;
    rest = rest.substr(a);
    size_t b = rest.find_first_of(" \t\r/");
    std::string_view word = rest.substr(0, b);
    return word == "0" || word == "false";
}

}  // namespace

// One step of C: a blank, a comment, a directive or one token.
void SourceScanner::c_step() {
    char c = s[i];
    if (c == '\n') {
        step();
        line_start = true;
        return;
    }
    if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
        // line_start keeps its value, so an indented "#" still begins a directive.
        i++;
        return;
    }
    if (c == '/' && at(1) == '/') {
        to_line_end();
        return;
    }
    if (c == '/' && at(1) == '*') {
        i += 2;
        while (more() && !(s[i] == '*' && at(1) == '/')) step();
        if (more()) i += 2;
        return;
    }
    if (c == '#' && line_start) {
        std::string_view rest;
        std::string_view word = directive(s, i, &rest);
        // In a skipped block only conditionals matter. Over #if 0, #ifdef A, #endif, #else the
        // depth goes 1, 2, 1, 0: the inner #endif leaves the block skipped and the #else ends it.
        // An #elif at depth 1 ends it too, whatever its condition.
        if (skipping > 0) {
            if (word == "if" || word == "ifdef" || word == "ifndef") skipping++;
            else if (word == "endif") skipping--;
            else if ((word == "else" || word == "elif") && skipping == 1) skipping = 0;
        } else if (word == "if" && is_false_condition(rest)) {
            skipping = 1;
        }
        // The directive runs on over lines ending in a backslash.
        while (more()) {
            size_t end = s.find('\n', i);
            if (end == std::string_view::npos) {
                i = s.size();
                break;
            }
            size_t last = end;
            while (last > i && (s[last - 1] == '\r')) last--;
            bool continued = last > i && s[last - 1] == '\\';
            // Stop on the line break, not after it: step() below counts it when the directive runs
            // on, otherwise the next c_step() counts it and sets line_start.
            i = end;
            if (!continued) break;
            step();
        }
        return;
    }
    line_start = false;
    // This comes after the tests for comments and directives, so both are still recognised in a
    // skipped block, while a lone apostrophe in its text cannot open a literal.
    if (skipping > 0) {
        to_line_end();
        return;
    }
    if (c == '"' || c == '\'') {
        quoted(c, false);
        return;
    }
    plain();
}

// One step of Python: a blank, a comment or one token.
void SourceScanner::python_step() {
    char c = s[i];
    // Line breaks, and the backslash that joins two lines, count as blanks, so a list may run over
    // many lines without a token in between.
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\\') {
        step();
        return;
    }
    if (c == '#') {
        to_line_end();
        return;
    }
    if (c == '"' || c == '\'') {
        quoted(c, at(1) == c && at(2) == c);
        return;
    }
    plain();
    // A string prefix (b"...", r'...') joins its literal.
    SourceToken& t = tokens.back();
    // The prefix is dropped and the String token begins at the quote. The reference t is dead
    // after pop_back() and must not be used below it.
    if (t.kind == TokenKind::Identifier && t.text.size() <= 2 && more() && (s[i] == '"' || s[i] == '\'')) {
        tokens.pop_back();
        char q = s[i];
        quoted(q, at(1) == q && at(2) == q);
    }
}

TokenStream::TokenStream(std::string_view content, bool python)
    : scanner_(std::make_unique<SourceScanner>(content, tokens_)), python_(python) {}

// Defined here, where SourceScanner is a complete type, because the owning pointer needs that to
// delete it.
TokenStream::~TokenStream() = default;

// Indices count from the start of the content, released tokens included: token i sits at tokens_[i
// - base_]. Scanning goes only as far as the token asked for.
bool TokenStream::read_to(size_t i) {
    SourceScanner& sc = *scanner_;
    if (i >= sc.s.size()) return false;  // never more tokens than characters
    while (i >= base_ + tokens_.size() && sc.more()) {
        if (python_) sc.python_step();
        else sc.c_step();
    }
    return i < base_ + tokens_.size();
}

// With base_ at 0, release(4095) does nothing and release(4096) drops 4096 tokens. The early
// return also keeps before - base_ from wrapping below zero. Dropping tokens invalidates
// references to them, so a caller copies what it still needs.
void TokenStream::release(size_t before) {
    // Let go in blocks: tokens held a little longer cost nothing.
    if (before < base_ + 4096) return;
    // Tokens not yet read cannot be dropped, and base_ moves by the number really erased, which
    // keeps the indices true.
    size_t n = std::min(before - base_, tokens_.size());
    tokens_.erase(tokens_.begin(), tokens_.begin() + static_cast<std::ptrdiff_t>(n));
    base_ += n;
}

namespace {

std::vector<SourceToken> all_tokens(std::string_view content, bool python) {
    TokenStream stream(content, python);
    std::vector<SourceToken> out;
    for (size_t i = 0; stream.has(i); i++) out.push_back(stream[i]);
    return out;
}

}  // namespace

std::vector<SourceToken> c_tokens(std::string_view content) { return all_tokens(content, false); }

std::vector<SourceToken> python_tokens(std::string_view content) { return all_tokens(content, true); }

namespace {

// Letters past f get values too, up to 35; the caller's comparison with its base refuses them.
int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    return 99;
}

// Digits of `base` with `separator` allowed between them; false on anything else.
bool digits_value(std::string_view d, int base, char separator, long long* value) {
    if (d.empty()) return false;
    long long v = 0;
    // Starting as true refuses a separator at the front; the same flag refuses a doubled one and
    // one at the end.
    bool last_sep = true;
    for (char c : d) {
        if (c == separator) {
            if (last_sep) return false;
            last_sep = true;
            continue;
        }
        int dv = digit_value(c);
        if (dv >= base) return false;
        // Capping before the multiplication keeps v from overflowing however long the literal is:
        // at most 2^40 * 16 + 15 for hex.
        if (v > (1LL << 40)) v = 1LL << 40;  // large enough to be refused as a byte
        v = v * base + dv;
        last_sep = false;
    }
    if (last_sep) return false;
    *value = v;
    return true;
}

}  // namespace

bool c_integer(std::string_view t, long long* value) {
    // Suffixes: u, l, ll in any order and case.
    while (!t.empty() && (t.back() == 'u' || t.back() == 'U' || t.back() == 'l' || t.back() == 'L'))
        t.remove_suffix(1);
    if (t.empty()) return false;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) return digits_value(t.substr(2), 16, '\'', value);
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'b' || t[1] == 'B')) return digits_value(t.substr(2), 2, '\'', value);
    // Octal: "010" is 8 and "08" is refused. A lone "0" goes on to the decimal case.
    if (t.size() > 1 && t[0] == '0') return digits_value(t.substr(1), 8, '\'', value);
    return digits_value(t, 10, '\'', value);
}

bool python_integer(std::string_view t, long long* value) {
    if (t.size() > 2 && t[0] == '0') {
        char p = t[1];
        if (p == 'x' || p == 'X') return digits_value(t.substr(2), 16, '_', value);
        if (p == 'o' || p == 'O') return digits_value(t.substr(2), 8, '_', value);
        if (p == 'b' || p == 'B') return digits_value(t.substr(2), 2, '_', value);
    }
    // A decimal literal other than zero has no leading zero.
    if (t.size() > 1 && t[0] == '0') {
        // "00" and "0_0" pass as zero, "012" is refused.
        for (char c : t)
            if (c != '0' && c != '_') return false;
    }
    return digits_value(t, 10, '_', value);
}
