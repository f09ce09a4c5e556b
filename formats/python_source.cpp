// SPDX-License-Identifier: GPL-3.0-or-later
// Python sources: lists and tuples of integers, [0xA1, 8, ...] or (0xa1, 0x08, ...), also
// inside bytes(...), bytearray(...), list(...), tuple(...) or array('B', ...). An
// assignment "NAME = ..." names the chain. Lists with a value outside 0..255 are left out
// with a note naming their line.
#include <string>

#include "formats/format_registry.h"
#include "formats/source_tokens.h"
#include "formats/source_writer.h"
#include "formats/vocabulary.h"

namespace {

using Tokens = TokenStream;

bool punct(Tokens& t, size_t i, char c) { return t.has(i) && t[i].kind == TokenKind::Punct && t[i].text[0] == c; }

bool is_wrapper(const SourceToken& t) {
    return t.kind == TokenKind::Identifier &&
           (t.text == "bytes" || t.text == "bytearray" || t.text == "list" || t.text == "tuple" ||
            t.text == "array");
}

// The name assigned to the literal that opens at `open`, or "".
std::string assigned_name(Tokens& t, size_t open) {
    size_t p = open;
    // Step back over "bytes(", "array('B', " and the like.
    while (p > t.first()) {
        const SourceToken& b = t[p - 1];
        if (punct(t, p - 1, '(') || punct(t, p - 1, ',') || b.kind == TokenKind::String || is_wrapper(b) ||
            punct(t, p - 1, '.')) {
            p--;
            continue;
        }
        break;
    }
    if (p >= t.first() + 2 && punct(t, p - 1, '=') && t[p - 2].kind == TokenKind::Identifier)
        return std::string(t[p - 2].text);
    return "";
}

}  // namespace

TextRead read_python_source(std::string_view content) {
    TextRead out;
    Tokens t(content, true);
    int first_bad = 0;
    for (size_t i = 0; t.has(i); i++) {
        // The assignment and wrappers before a list are looked at: a few tokens stay in reach.
        if (i < t.first()) i = t.first();
        if (i > 64) t.release(i - 64);
        bool list = punct(t, i, '[');
        if (!list && !punct(t, i, '(')) continue;
        // A subscript or a call is no literal, except the wrappers above.
        if (i > t.first() && t[i - 1].line == t[i].line &&
            (t[i - 1].kind == TokenKind::Identifier || punct(t, i - 1, ')') || punct(t, i - 1, ']')) &&
            !is_wrapper(t[i - 1]))
            continue;
        const SourceToken open = t[i];
        const std::string name = assigned_name(t, i);
        const bool wrapped = i > t.first() && is_wrapper(t[i - 1]);
        // "NAME = []" at the start of a line is an empty chain (as written for one); an
        // empty list elsewhere is code.
        const bool empty_chain = list && i >= t.first() + 2 && punct(t, i - 1, '=') &&
                                 t[i - 2].kind == TokenKind::Identifier &&
                                 (t[i - 2].offset == 0 || content[t[i - 2].offset - 1] == '\n');
        char close = list ? ']' : ')';
        NamedChain chain;
        int64_t count = 0;
        long long bad = 0;
        bool out_of_range = false;
        size_t j = i + 1;
        bool numbers = true, commas = false;
        int broken_line = 0;
        std::string why;
        while (t.has(j) && !punct(t, j, close)) {
            if (j > i + 128) t.release(j - 64);  // read; the next list looks back a little
            bool negative = false;
            while (punct(t, j, '-') || punct(t, j, '+')) {
                negative ^= t[j].text[0] == '-';
                j++;
            }
            long long v = 0;
            if (!t.has(j) || t[j].kind != TokenKind::Number || !python_integer(t[j].text, &v)) {
                if (t.has(j) && t[j].kind == TokenKind::Number && count > 0) {
                    broken_line = t[j].line;
                    why = "\"" + std::string(t[j].text.substr(0, 24)) + "\" is not a number";
                }
                numbers = false;
                break;
            }
            if (negative) v = -v;
            count++;
            if ((v < 0 || v > 255) && !out_of_range) {
                out_of_range = true;
                bad = v;
            }
            if (static_cast<int64_t>(chain.bytes.size()) < TEXT_CHAIN_MAX) chain.bytes.push_back(static_cast<uint8_t>(v));
            j++;
            if (punct(t, j, ',')) {
                commas = true;
                j++;
            } else if (!punct(t, j, close)) {
                if (t.has(j) && t[j].kind == TokenKind::Number) {
                    broken_line = t[j].line;
                    why = "a comma is missing before \"" + std::string(t[j].text.substr(0, 24)) + "\"";
                }
                numbers = false;
                break;
            }
        }
        // The tokens before j were signs, numbers and commas: no list opens among them, so
        // the search goes on from j.
        if (broken_line) {
            out.left_out.push_back({name, broken_line, false});
            out.notes.push_back((name.empty() ? std::string("the list") : name) + " (line " +
                                std::to_string(open.line) + "): line " + std::to_string(broken_line) + ": " + why +
                                "; left out");
            if (!first_bad) first_bad = broken_line;
            i = j - 1;
            continue;
        }
        if (!numbers || !t.has(j) || (count == 0 && !empty_chain) ||
            (!list && !commas && !wrapped)) {  // "(5)" is a number in parentheses, not a tuple
            if (t.has(j)) i = j - 1;
            continue;
        }
        std::string label = (name.empty() ? std::string("the list") : name) + " (line " + std::to_string(open.line) + ")";
        if (out_of_range) {
            out.left_out.push_back({name, open.line, true});
            out.notes.push_back(label + ": the value " + std::to_string(bad) +
                                (bad < 0 ? " is below 0" : " is over 255") + ", so the list is not bytes; left out");
            if (!first_bad) first_bad = open.line;
        } else {
            chain.name = name;
            chain.line = open.line;
            chain.source_length = count;
            chain.values_begin = open.offset + 1;
            chain.values_end = t[j].offset;
            out.chains.push_back(std::move(chain));
        }
        i = j;
    }
    if (out.chains.empty()) {
        if (first_bad)
            out.fail(first_bad, out.notes.front());
        else
            out.fail(1, "no list of numbers");
        return out;
    }
    out.ok = true;
    return out;
}

namespace {

bool has_bracket(std::string_view content) {
    return content.find('[') != std::string_view::npos || content.find('(') != std::string_view::npos;
}

}  // namespace

const ChainFormatEntry python_source_format = {
    .id = ChainFormat::Python,
    .name = "python",
    .extensions = ".py",
    .title_fr = "Liste Python",
    .title_en = "Python list",
    .reading = "Python source",
    .kind = FormatKind::Text,
    .several = true,
    .rank = 20,
    .suggested = has_bracket,
    .read = [](std::string_view content, ChipId) { return read_python_source(content); },
    .write = [](const std::vector<NamedChain>& chains, ChipId chip) {
        return "# " + source_signature(chip) + "\n" + source_arrays(chains, true, chip);
    },
    .write_back = [](std::string_view file, const NamedChain& chain, const std::vector<uint8_t>& bytes,
                     std::string* out, std::string*) {
        *out = replace_chain_values(file, ChainFormat::Python, chain, bytes);
        return true;
    },
};
