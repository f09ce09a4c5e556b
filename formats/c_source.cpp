// SPDX-License-Identifier: GPL-3.0-or-later
// C and C++ sources: every array initialised with a list of integers,
//   [qualifiers] type NAME [ [size] ] [qualifiers, PROGMEM, __attribute__((...))] = { v, v, ... };
// values in hex, octal, binary or decimal, with or without casts and a trailing comma.
// Each array is one chain named after its identifier. Arrays of other things (pointers,
// strings, nested initialisers, floats) are not chains; integer arrays with a value over
// 255 are left out with a note naming their line.
#include <string>

#include "formats/format_registry.h"
#include "formats/source_tokens.h"
#include "formats/source_writer.h"
#include "formats/vocabulary.h"

namespace {

using Tokens = TokenStream;

// An index past every token.
constexpr size_t END = static_cast<size_t>(-1) / 2;

bool punct(Tokens& t, size_t i, char c) { return t.has(i) && t[i].kind == TokenKind::Punct && t[i].text[0] == c; }

// Index after the group that opens at `i` with `open` and closes with `close` (END when it
// does not close). Of a long group only its last tokens stay in reach.
size_t skip_group(Tokens& t, size_t i, char open, char close) {
    int depth = 0;
    for (size_t start = i; t.has(i); i++) {
        if (punct(t, i, open)) depth++;
        else if (punct(t, i, close) && --depth == 0) return i + 1;
        if (i > start + 64) t.release(i - 32);
    }
    return END;
}

// The values of an array as far as a chain needs them: how many, the first 65,536 as
// bytes, and the first one outside -128..255.
struct Collected {
    int64_t count = 0;
    std::vector<uint8_t> bytes;
    bool over = false, negative = false;
    long long bad = 0, first = 0;
    void add(long long x) {
        if (count == 0) first = x;
        count++;
        if ((x > 255 || x < -128) && !over) {
            over = true;
            bad = x;
        }
        negative = negative || x < 0;
        if (static_cast<int64_t>(bytes.size()) < TEXT_CHAIN_MAX) bytes.push_back(static_cast<uint8_t>(x & 0xFF));
    }
};

enum class Values { Bytes, NotBytes, Broken };

struct ArrayValues {
    Values kind = Values::Bytes;
    Collected values;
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
ArrayValues read_values(Tokens& t, size_t open) {
    ArrayValues out;
    const int open_line = t[open].line;
    size_t i = open + 1;
    auto broken = [&](size_t at, std::string why) {
        if (out.kind == Values::Bytes) {
            out.kind = Values::Broken;
            out.bad_line = t[at].line;
            out.why = std::move(why);
        }
    };
    while (t.has(i) && !punct(t, i, '}')) {
        t.release(i);  // what went before is read
        // One element: [cast] [sign] number.
        size_t start = i;
        bool negative = false;
        if (punct(t, i, '(')) {
            // A cast holds names and "*" only.
            size_t k = i + 1;
            while (t.has(k) && (t[k].kind == TokenKind::Identifier || punct(t, k, '*'))) k++;
            if (!punct(t, k, ')')) out.kind = Values::NotBytes;
            i = skip_group(t, i, '(', ')');
        }
        while (punct(t, i, '-') || punct(t, i, '+')) {
            negative ^= t[i].text[0] == '-';
            i++;
        }
        if (!t.has(i)) break;
        const SourceToken v = t[i];
        if (v.kind == TokenKind::Number) {
            long long value = 0;
            if (looks_float(v.text)) {
                out.kind = Values::NotBytes;
            } else if (!c_integer(v.text, &value)) {
                broken(i, "\"" + std::string(v.text.substr(0, 24)) + "\" is not a number");
            } else {
                out.values.add(negative ? -value : value);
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
        while (t.has(i) && !punct(t, i, ',') && !punct(t, i, '}')) {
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
    if (!t.has(i)) {
        out.kind = Values::Broken;
        out.bad_line = open_line;
        out.why = "the array is not closed with \"}\"";
    }
    out.close = i;
    return out;
}

// Whether the declaration of the array named at `name` gives a signed byte type: the words
// before the name, back to the end of the statement before.
bool signed_type(const Tokens& t, size_t name) {
    for (size_t k = name; k > t.first() && name - k < 12; k--) {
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
    Tokens t(content, false);
    int first_bad = 0;
    size_t i = 0;
    while (t.has(i + 1)) {
        // The declaration words before a name are looked at: a few tokens stay in reach.
        // (The middle of a long group skipped is out of reach: the search goes on after it.)
        if (i < t.first()) i = t.first();
        if (i > 16) t.release(i - 16);
        if (t[i].kind != TokenKind::Identifier || !punct(t, i + 1, '[')) {
            i++;
            continue;
        }
        const SourceToken name = t[i];
        NamedChain chain;
        const bool is_signed = signed_type(t, i);
        size_t j = i + 1;
        // "[size]" groups; the first size, when it is one number, is remembered.
        bool first = true;
        while (punct(t, j, '[')) {
            size_t size_begin = t.has(j + 1) ? t[j + 1].offset : 0;
            size_t end = skip_group(t, j, '[', ']');
            if (first && end == j + 3 && t[j + 1].kind == TokenKind::Number) {
                chain.size_begin = t[j + 1].offset;
                chain.size_end = t[j + 1].offset + t[j + 1].text.size();
            } else if (first && end != END && end > j + 2) {
                chain.size_begin = size_begin;
                chain.size_end = t[end - 1].offset;
                chain.size_named = true;
            }
            first = false;
            j = end;
        }
        while (t.has(j) && (t[j].kind == TokenKind::Identifier || punct(t, j, '(')))
            j = punct(t, j, '(') ? skip_group(t, j, '(', ')') : j + 1;
        if (!punct(t, j, '=') || !punct(t, j + 1, '{')) {
            i++;
            continue;
        }
        size_t open = j + 1;
        const size_t values_begin = t[open].offset + 1;
        ArrayValues v = read_values(t, open);
        std::string label = std::string(name.text) + " (line " + std::to_string(name.line) + ")";
        if (v.kind == Values::Bytes) {
            long long bad = v.values.bad;
            if (v.values.over) {
                out.left_out.push_back({std::string(name.text), name.line, true});
                out.notes.push_back(label + ": the value " + std::to_string(bad) +
                                    " is over 255, so the array is not bytes; left out");
                if (!first_bad) first_bad = name.line;
            } else if (v.values.count <= 1 && (v.values.count == 0 || v.values.first == 0) &&
                       chain.size_begin != chain.size_end && !chain.size_named) {
                // "buf[64] = {0}": a buffer cleared, not data.
            } else {
                chain.name = std::string(name.text);
                chain.line = name.line;
                chain.source_length = v.values.count;
                chain.values_signed = is_signed || v.values.negative;
                chain.bytes = std::move(v.values.bytes);
                chain.values_begin = values_begin;
                chain.values_end = t.has(v.close) ? t[v.close].offset : content.size();
                out.chains.push_back(std::move(chain));
            }
        } else if (v.kind == Values::Broken) {
            out.left_out.push_back({std::string(name.text), v.bad_line, false});
            out.notes.push_back(label + ": line " + std::to_string(v.bad_line) + ": " + v.why + "; left out");
            if (!first_bad) first_bad = v.bad_line;
        }
        if (!t.has(v.close)) break;
        i = v.close + 1;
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

namespace {

bool has_brace(std::string_view content) { return content.find('{') != std::string_view::npos; }

}  // namespace

const ChainFormatEntry c_source_format = {
    .id = ChainFormat::C,
    .name = "c",
    .extensions = ".c .h .cpp",
    .title_fr = "Tableau C/C++",
    .title_en = "C/C++ array",
    .reading = "C source",
    .kind = FormatKind::Text,
    .several = true,
    .player_reads = true,
    .rank = 10,
    .suggested = has_brace,
    .read = [](std::string_view content, ChipId) { return read_c_source(content); },
    .write = [](const std::vector<NamedChain>& chains, ChipId chip) {
        return c_file("// " + source_signature(chip) + "\n#include <stdint.h>\n", source_arrays(chains, false, chip));
    },
    .write_back = [](std::string_view file, const NamedChain& chain, const std::vector<uint8_t>& bytes,
                     std::string* out, std::string*) {
        *out = replace_chain_values(file, ChainFormat::C, chain, bytes);
        return true;
    },
};
