// C and C++ sources: every array initialised with a list of integers,
//   [qualifiers] type NAME [ [size] ] [qualifiers, PROGMEM, __attribute__((...))] = { v, v, ... };
// values in hex, octal, binary or decimal, with or without casts and a trailing comma.
// Each array is one chain named after its identifier. Arrays of other things (pointers,
// strings, nested initialisers, floats) are not chains; integer arrays with a value over
// 255 are left out with a note naming their line.
#include <string>

#include "formats/source_tokens.h"
#include "formats/text_read.h"

namespace {

using Tokens = std::vector<SourceToken>;

bool punct(const Tokens& t, size_t i, char c) {
    return i < t.size() && t[i].kind == TokenKind::Punct && t[i].text[0] == c;
}

// Index after the group that opens at `i` with `open` and closes with `close`.
size_t skip_group(const Tokens& t, size_t i, char open, char close) {
    int depth = 0;
    for (; i < t.size(); i++) {
        if (punct(t, i, open)) depth++;
        else if (punct(t, i, close) && --depth == 0) return i + 1;
    }
    return t.size();
}

enum class Values { Bytes, NotBytes, Broken };

struct ArrayValues {
    Values kind = Values::Bytes;
    std::vector<long long> values;
    int bad_line = 0;
    std::string why;
    size_t close = 0;  // index of the closing "}"
};

bool looks_float(std::string_view text) {
    bool hex = text.size() > 1 && (text[1] == 'x' || text[1] == 'X');
    for (char c : text)
        if (c == '.' || (!hex && (c == 'e' || c == 'E'))) return true;
    return false;
}

// The initialiser list whose "{" is at `open`.
ArrayValues read_values(const Tokens& t, size_t open) {
    ArrayValues out;
    size_t i = open + 1;
    auto broken = [&](size_t at, std::string why) {
        if (out.kind == Values::Bytes) {
            out.kind = Values::Broken;
            out.bad_line = t[at].line;
            out.why = std::move(why);
        }
    };
    while (i < t.size() && !punct(t, i, '}')) {
        // One element: [cast] [sign] number.
        size_t start = i;
        bool negative = false;
        if (punct(t, i, '(')) {
            size_t end = skip_group(t, i, '(', ')');
            for (size_t k = i + 1; k + 1 < end; k++)
                if (t[k].kind != TokenKind::Identifier && !punct(t, k, '*')) out.kind = Values::NotBytes;
            i = end;
        }
        while (punct(t, i, '-') || punct(t, i, '+')) {
            negative ^= t[i].text[0] == '-';
            i++;
        }
        if (i >= t.size()) break;
        const SourceToken& v = t[i];
        if (v.kind == TokenKind::Number) {
            long long value = 0;
            if (looks_float(v.text)) {
                out.kind = Values::NotBytes;
            } else if (!c_integer(v.text, &value)) {
                broken(i, "\"" + std::string(v.text.substr(0, 24)) + "\" is not a number");
            } else {
                out.values.push_back(negative ? -value : value);
            }
            i++;
        } else if (punct(t, i, '{')) {
            out.kind = Values::NotBytes;
            i = skip_group(t, i, '{', '}');
        } else if (v.kind == TokenKind::Punct && (v.text[0] == ',' || v.text[0] == '}')) {
            if (i == start && v.text[0] == ',') broken(i, "a value is missing before \",\"");
        } else {
            out.kind = Values::NotBytes;  // names, strings, expressions
            i++;
        }
        // What may follow an element: "," or the closing "}".
        while (i < t.size() && !punct(t, i, ',') && !punct(t, i, '}')) {
            if (t[i].kind == TokenKind::Number && out.kind == Values::Bytes)
                broken(i, "a comma is missing before \"" + std::string(t[i].text.substr(0, 24)) + "\"");
            else if (out.kind == Values::Bytes && !(punct(t, i, ';')))
                out.kind = Values::NotBytes;
            if (punct(t, i, ';')) {
                broken(i, "the array is not closed with \"}\"");
                out.close = i;
                return out;
            }
            if (punct(t, i, '{')) i = skip_group(t, i, '{', '}');
            else i++;
        }
        if (punct(t, i, ',')) i++;
    }
    if (i >= t.size()) {
        out.kind = Values::Broken;
        out.bad_line = t[open].line;
        out.why = "the array is not closed with \"}\"";
    }
    out.close = i;
    return out;
}

// Whether the declaration of the array named at `name` gives a signed byte type: the words
// before the name, back to the end of the statement before.
bool signed_type(const Tokens& t, size_t name) {
    for (size_t k = name; k > 0 && name - k < 12; k--) {
        const SourceToken& w = t[k - 1];
        if (w.kind == TokenKind::Punct && (w.text[0] == ';' || w.text[0] == '}' || w.text[0] == '{')) break;
        if (w.kind != TokenKind::Identifier) continue;
        if (w.text == "int8_t" || w.text == "signed" || w.text == "int_least8_t" || w.text == "int_fast8_t" ||
            w.text == "s8" || w.text == "sint8_t" || w.text == "Sint8")
            return true;
    }
    return false;
}

}  // namespace

TextRead read_c_source(std::string_view content) {
    TextRead out;
    Tokens t = c_tokens(content);
    int first_bad = 0;
    size_t i = 0;
    while (i + 1 < t.size()) {
        if (t[i].kind != TokenKind::Identifier || !punct(t, i + 1, '[')) {
            i++;
            continue;
        }
        const SourceToken& name = t[i];
        NamedChain chain;
        size_t j = i + 1;
        // "[size]" groups; the first size, when it is one number, is remembered.
        bool first = true;
        while (punct(t, j, '[')) {
            size_t end = skip_group(t, j, '[', ']');
            if (first && end == j + 3 && t[j + 1].kind == TokenKind::Number) {
                chain.size_begin = t[j + 1].offset;
                chain.size_end = t[j + 1].offset + t[j + 1].text.size();
            } else if (first && end > j + 2 && end <= t.size() && punct(t, end - 1, ']')) {
                chain.size_begin = t[j + 1].offset;
                chain.size_end = t[end - 1].offset;
                chain.size_named = true;
            }
            first = false;
            j = end;
        }
        while (j < t.size() && (t[j].kind == TokenKind::Identifier || punct(t, j, '(')))
            j = punct(t, j, '(') ? skip_group(t, j, '(', ')') : j + 1;
        if (!punct(t, j, '=') || !punct(t, j + 1, '{')) {
            i++;
            continue;
        }
        size_t open = j + 1;
        ArrayValues v = read_values(t, open);
        std::string label = std::string(name.text) + " (line " + std::to_string(name.line) + ")";
        if (v.kind == Values::Bytes) {
            long long bad = 0;
            bool over = false;
            for (long long x : v.values)
                if (x > 255 || x < -128) {
                    over = true;
                    bad = x;
                    break;
                }
            if (over) {
                out.left_out.push_back({std::string(name.text), name.line, true});
                out.notes.push_back(label + ": the value " + std::to_string(bad) +
                                    " is over 255, so the array is not bytes; left out");
                if (!first_bad) first_bad = name.line;
            } else if (v.values.size() <= 1 && (v.values.empty() || v.values[0] == 0) &&
                       chain.size_begin != chain.size_end && !chain.size_named) {
                // "buf[64] = {0}": a buffer cleared, not data.
            } else {
                chain.name = std::string(name.text);
                chain.line = name.line;
                chain.source_length = static_cast<int64_t>(v.values.size());
                chain.values_signed = signed_type(t, i);
                for (long long x : v.values) chain.values_signed = chain.values_signed || x < 0;
                for (long long x : v.values) {
                    if (static_cast<int64_t>(chain.bytes.size()) >= TEXT_CHAIN_MAX) break;
                    chain.bytes.push_back(static_cast<uint8_t>(x & 0xFF));
                }
                chain.values_begin = t[open].offset + 1;
                chain.values_end = v.close < t.size() ? t[v.close].offset : content.size();
                out.chains.push_back(std::move(chain));
            }
        } else if (v.kind == Values::Broken) {
            out.left_out.push_back({std::string(name.text), v.bad_line, false});
            out.notes.push_back(label + ": line " + std::to_string(v.bad_line) + ": " + v.why + "; left out");
            if (!first_bad) first_bad = v.bad_line;
        }
        i = v.close < t.size() ? v.close + 1 : t.size();
    }
    if (out.chains.empty()) {
        if (first_bad)
            out.fail(first_bad, out.notes.front());
        else
            out.fail(1, "no byte array");
        return out;
    }
    out.ok = true;
    return out;
}
