// SPDX-License-Identifier: GPL-3.0-or-later
// Saving one chain back into the source it was read from: only the values between its
// brackets change (and the size between "[" and "]" when the count changes). Values that
// keep their byte keep their text; comments, preprocessor lines and the blocks of "#if 0"
// between the values stay where they stand; new values follow the array's layout.
#include <cctype>
#include <cstdio>

#include "formats/format_registry.h"
#include "formats/source_tokens.h"
#include "formats/vocabulary.h"

namespace {

struct Style {
    std::string prefix = "0x";    // "", "0x" or "0X"
    bool upper = true;            // hex digits
    bool two_digits = true;       // 0x08 rather than 0x8
    std::string between = ", ";   // between values on one line
    std::string line_break;       // between the last value of a line and the first of the next
    size_t per_line = 0;          // most values on one line; 0: all on one line
};

// One value of the array: its sign (if any) and number, [begin, end) in the region.
struct Value {
    size_t begin, end;
    size_t line;  // from 1, in the region
};

bool is_hex(std::string_view t) { return t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X'); }

bool clean_gap(std::string_view g) { return g.find_first_of("/#+-(") == std::string_view::npos; }

std::string newline_of(std::string_view region) { return region.find("\r\n") != std::string_view::npos ? "\r\n" : "\n"; }

Style style_of(std::string_view region, const std::vector<SourceToken>& numbers, const std::vector<Value>& v,
               bool python) {
    Style s;
    std::string nl = newline_of(region);
    if (numbers.empty()) {
        s.upper = !python;  // as this system writes the format
        s.line_break = "," + nl + "    ";
        s.per_line = 12;
        return s;
    }
    if (is_hex(numbers[0].text)) {
        s.prefix = std::string(numbers[0].text.substr(0, 2));
        bool lower = false, upper = false, one = false;
        for (const SourceToken& t : numbers) {
            if (!is_hex(t.text)) continue;
            for (char c : t.text.substr(2)) {
                if (c >= 'a' && c <= 'f') lower = true;
                if (c >= 'A' && c <= 'F') upper = true;
            }
            if (t.text.size() == 3) one = true;
        }
        s.upper = upper || (!lower && !python);  // without letters: as this system writes the format
        s.two_digits = !one;
    } else {
        s.prefix.clear();
    }
    auto gap = [&](size_t a) { return region.substr(v[a].end, v[a + 1].begin - v[a].end); };
    size_t run = 1;
    for (size_t i = 1; i < v.size(); i++) {
        if (v[i].line == v[i - 1].line) {
            if (++run > s.per_line) s.per_line = run;
            if (s.between == ", " && clean_gap(gap(i - 1))) s.between = std::string(gap(i - 1));
        } else {
            run = 1;
            if (s.line_break.empty() && clean_gap(gap(i - 1))) s.line_break = std::string(gap(i - 1));
        }
    }
    bool one_line = v.front().line == v.back().line;
    if (one_line) s.per_line = 0;
    if (!one_line && s.per_line == 0) s.per_line = 1;
    if (s.line_break.empty()) {
        // The indent of the last value's line.
        size_t start = region.rfind('\n', v.back().begin);
        start = start == std::string_view::npos ? 0 : start + 1;
        size_t k = start;
        while (k < region.size() && (region[k] == ' ' || region[k] == '\t')) k++;
        s.line_break = "," + nl + std::string(region.substr(start, k - start));
    }
    return s;
}

std::string value_text(uint8_t b, bool negative, const Style& s) {
    unsigned magnitude = negative ? 256u - b : b;
    char text[8];
    if (s.prefix.empty())
        std::snprintf(text, sizeof text, "%u", magnitude);
    else
        std::snprintf(text, sizeof text, s.two_digits ? (s.upper ? "%02X" : "%02x") : (s.upper ? "%X" : "%x"),
                      magnitude);
    return (negative ? "-" : "") + s.prefix + text;
}

// `text` without the lines that hold nothing but blanks; the first piece (the end of the
// line of the value before) loses its trailing blanks.
std::string drop_blank_lines(const std::string& text) {
    std::string out;
    size_t i = 0;
    bool first = true;
    while (i <= text.size()) {
        size_t end = text.find('\n', i);
        if (end == std::string::npos) end = text.size();
        std::string piece = text.substr(i, end - i);
        bool blank = piece.find_first_not_of(" \t\r\f\v") == std::string::npos;
        if (!blank) {
            if (!first) out += "\n";
            out += piece;
        }
        first = false;
        i = end + 1;
    }
    return out;
}

}  // namespace

bool chain_replaceable(const Vocabulary& vocabulary, const NamedChain& chain) {
    return format_entry(vocabulary.format).write_back && (chain.values_begin != 0 || chain.values_end != 0) &&
           chain.values_end >= chain.values_begin;
}

bool chain_write_back(std::string_view file, ChainFormat format, const NamedChain& chain,
                      const std::vector<uint8_t>& bytes, std::string* out, std::string* error) {
    FormatWriteBack write_back = format_entry(format).write_back;
    if (!write_back) {
        *error = std::string(format_name(format)) + " files are written whole, not a word at a time";
        return false;
    }
    return write_back(file, chain, bytes, out, error);
}

std::string replace_chain_values(std::string_view source, ChainFormat format, const NamedChain& chain,
                                 const std::vector<uint8_t>& bytes) {
    if (bytes == chain.bytes && chain.source_length == static_cast<int64_t>(bytes.size())) return std::string(source);
    bool python = format == ChainFormat::Python;
    std::string_view region = source.substr(chain.values_begin, chain.values_end - chain.values_begin);
    std::vector<SourceToken> tokens = python ? python_tokens(region) : c_tokens(region);
    std::vector<SourceToken> numbers;
    std::vector<Value> values;
    std::vector<std::pair<size_t, size_t>> removable;  // casts and commas: [begin, end)
    for (size_t i = 0; i < tokens.size(); i++) {
        const SourceToken& t = tokens[i];
        if (t.kind == TokenKind::Punct && t.text[0] == ',') removable.push_back({t.offset, t.offset + 1});
        if (t.kind == TokenKind::Punct && t.text[0] == '(' && !python) {
            size_t k = i + 1;
            while (k < tokens.size() && (tokens[k].kind == TokenKind::Identifier || tokens[k].text == "*")) k++;
            if (k < tokens.size() && tokens[k].text == ")") removable.push_back({t.offset, tokens[k].offset + 1});
        }
        if (t.kind != TokenKind::Number) continue;
        size_t begin = t.offset;
        for (size_t k = i; k > 0 && tokens[k - 1].kind == TokenKind::Punct &&
                           (tokens[k - 1].text[0] == '-' || tokens[k - 1].text[0] == '+');
             k--)
            begin = tokens[k - 1].offset;
        numbers.push_back(t);
        values.push_back({begin, t.offset + t.text.size(), static_cast<size_t>(t.line)});
    }
    Style s = style_of(region, numbers, values, python);
    auto new_value = [&](size_t i) { return value_text(bytes[i], chain.values_signed && bytes[i] > 127, s); };

    std::string out_region;
    size_t at = 0;  // in the region: copied up to here
    size_t kept = std::min(values.size(), bytes.size());
    for (size_t i = 0; i < kept; i++) {
        out_region.append(region.substr(at, values[i].begin - at));
        bool same = i < chain.bytes.size() && chain.bytes[i] == bytes[i];
        out_region += same ? std::string(region.substr(values[i].begin, values[i].end - values[i].begin)) : new_value(i);
        at = values[i].end;
    }
    if (bytes.size() < values.size()) {
        // What lies between the last value kept and the last value there was, less the
        // values, their casts and the commas.
        size_t from = at, to = values.back().end;
        std::string rest;
        size_t p = from;
        auto skip_to = [&](size_t b, size_t e) {
            if (b < from || e > to || b < p) return;
            rest.append(region.substr(p, b - p));
            p = e;
        };
        size_t r = 0;
        for (size_t i = kept; i < values.size() || r < removable.size();) {
            bool take_value = i < values.size() && (r >= removable.size() || values[i].begin < removable[r].first);
            if (take_value) {
                skip_to(values[i].begin, values[i].end);
                i++;
            } else {
                skip_to(removable[r].first, removable[r].second);
                r++;
            }
        }
        rest.append(region.substr(p, to - p));
        std::string kept_text = drop_blank_lines(rest);
        out_region += kept_text;
        // A comment or a directive kept there ends its line before what follows.
        std::string_view after = region.substr(to);
        if (!kept_text.empty() && after.substr(0, 1) != "\n" && after.substr(0, 2) != "\r\n")
            out_region += newline_of(region);
        at = to;
    } else if (bytes.size() > values.size()) {
        size_t on_line = 0;
        if (values.empty()) {
            // An empty list: the values go on a line of their own when the brackets are on two.
            if (region.find('\n') != std::string_view::npos) out_region += newline_of(region) + "    ";
        } else {
            for (size_t i = values.size(); i > 0 && values[i - 1].line == values.back().line; i--) on_line++;
            out_region.append(region.substr(at, values.back().end - at));
            at = values.back().end;
        }
        for (size_t i = values.size(); i < bytes.size(); i++) {
            if (i > 0) {
                bool wrap = s.per_line > 0 && on_line >= s.per_line;
                out_region += wrap ? s.line_break : s.between;
                if (wrap) on_line = 0;
            }
            out_region += new_value(i);
            on_line++;
        }
    }
    out_region.append(region.substr(at));

    std::string out;
    out.reserve(source.size() + out_region.size());
    size_t copied = 0;
    if (chain.size_end > chain.size_begin && chain.size_end <= chain.values_begin && bytes.size() != values.size()) {
        // A number follows the new count; a macro or an expression gives way to "[]", which
        // takes the count from the values.
        out.append(source.substr(0, chain.size_begin));
        if (!chain.size_named) out += std::to_string(bytes.size());
        copied = chain.size_end;
    }
    out.append(source.substr(copied, chain.values_begin - copied));
    out += out_region;
    out.append(source.substr(chain.values_end));
    return out;
}
