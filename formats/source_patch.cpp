// Saving one chain back into the source it was read from: only the values between its
// brackets (and the size between "[" and "]") change.
#include <cctype>
#include <cstdio>

#include "formats/source_tokens.h"
#include "formats/vocabulary.h"

namespace {

struct Style {
    std::string prefix = "0x";  // "", "0x" or "0X"
    bool upper = true;          // hex digits
    bool two_digits = true;     // 0x08 rather than 0x8
    std::string lead;           // text before the first value
    std::string between = ", "; // between values on one line
    std::string line_break;     // between the last value of a line and the first of the next
    size_t per_line = 0;        // 0: all on one line
    std::string tail;           // text after the last value
};

bool is_value(const SourceToken& t) { return t.kind == TokenKind::Number; }

Style style_of(std::string_view region, bool python) {
    Style s;
    std::vector<SourceToken> all = python ? python_tokens(region) : c_tokens(region);
    std::vector<SourceToken> v;
    for (const SourceToken& t : all)
        if (is_value(t)) v.push_back(t);
    if (v.empty()) {
        s.lead = std::string(region);
        s.line_break = "\n    ";
        s.per_line = 12;
        return s;
    }
    std::string_view first = v[0].text;
    if (first.size() > 1 && first[0] == '0' && (first[1] == 'x' || first[1] == 'X')) {
        s.prefix = std::string(first.substr(0, 2));
        bool lower = false, upper = false, one = false;
        for (const SourceToken& t : v) {
            if (t.text.size() < 3 || (t.text[1] != 'x' && t.text[1] != 'X')) continue;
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
    s.lead = std::string(region.substr(0, v[0].offset));
    // A sign before the first value belongs to that value, not to the layout.
    size_t line_start = s.lead.rfind('\n');
    size_t sign = s.lead.find_first_of("+-", line_start == std::string::npos ? 0 : line_start);
    if (sign != std::string::npos) s.lead.erase(sign);
    const SourceToken& last = v.back();
    s.tail = std::string(region.substr(last.offset + last.text.size()));
    auto gap = [&](size_t a) {
        return region.substr(v[a].offset + v[a].text.size(), v[a + 1].offset - v[a].offset - v[a].text.size());
    };
    auto clean = [](std::string_view g) {
        return g.find_first_of("/#+-") == std::string_view::npos;
    };
    // Values on the first line, and the gaps within a line and across lines.
    size_t count = 1;
    while (count < v.size() && v[count].line == v[0].line) count++;
    if (v.size() > 1 && v[1].line == v[0].line && clean(gap(0))) s.between = std::string(gap(0));
    if (count < v.size()) {
        s.per_line = count;
        std::string_view g = gap(count - 1);
        s.line_break = clean(g) ? std::string(g) : ",\n    ";
    }
    return s;
}

std::string value_text(uint8_t b, const Style& s) {
    char text[8];
    if (s.prefix.empty())
        std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(b));
    else
        std::snprintf(text, sizeof text, s.two_digits ? (s.upper ? "%02X" : "%02x") : (s.upper ? "%X" : "%x"), b);
    return s.prefix + text;
}

}  // namespace

bool chain_replaceable(const Vocabulary& vocabulary, const NamedChain& chain) {
    ChainFormat f = vocabulary.format;
    return (f == ChainFormat::C || f == ChainFormat::Arduino || f == ChainFormat::Python) &&
           chain.values_end > chain.values_begin;
}

std::string replace_chain_values(std::string_view source, ChainFormat format, const NamedChain& chain,
                                 const std::vector<uint8_t>& bytes) {
    std::string_view region = source.substr(chain.values_begin, chain.values_end - chain.values_begin);
    Style s = style_of(region, format == ChainFormat::Python);
    std::string values = s.lead;
    for (size_t i = 0; i < bytes.size(); i++) {
        if (i > 0) values += s.per_line && i % s.per_line == 0 ? s.line_break : s.between;
        values += value_text(bytes[i], s);
    }
    values += s.tail;
    std::string out;
    out.reserve(source.size() + values.size());
    size_t at = 0;
    if (chain.size_end > chain.size_begin && chain.size_end <= chain.values_begin) {
        out.append(source.substr(0, chain.size_begin));
        out += std::to_string(bytes.size());
        at = chain.size_end;
    }
    out.append(source.substr(at, chain.values_begin - at));
    out += values;
    out.append(source.substr(chain.values_end));
    return out;
}
