// SPDX-License-Identifier: GPL-3.0-or-later
// Writing chains in a format through its entry, and the arrays of the source formats.
#include <cstdio>
#include <set>

#include "formats/format_registry.h"
#include "formats/frame_stream.h"
#include "formats/source_writer.h"
#include "formats/vocabulary.h"

namespace {

// `format` must take exactly one int, which is what the byte is promoted to in the call. The
// longest text used here, "0xff", needs 5 of the 8 characters with its terminator.
std::string byte_text(uint8_t b, const char* format) {
    char text[8];
    std::snprintf(text, sizeof text, format, b);
    return text;
}

// Values in lines of `per_line`, each line indented by four blanks, commas between them.
std::string value_lines(const std::vector<uint8_t>& bytes, const char* format, size_t per_line) {
    // The position alone decides the separators. With 13 bytes and 12 per line, the twelfth is
    // followed by a comma and a line break, the thirteenth by the closing line break only. An
    // empty chain gives no text, and `per_line` must not be 0.
    std::string out;
    for (size_t i = 0; i < bytes.size(); i++) {
        if (i % per_line == 0) out += "    ";
        out += byte_text(bytes[i], format);
        if (i + 1 < bytes.size()) out += (i + 1) % per_line == 0 ? ",\n" : ", ";
    }
    if (!bytes.empty()) out += "\n";
    return out;
}

// Makes the comment line above an array, decoding the chain to count its frames. snprintf cuts the
// line at 159 characters, so a very long id shortens this comment but not the array's own name.
std::string describe(const std::string& id, const std::vector<uint8_t>& bytes, ChipId chip) {
    ChainSummary s = chain_summary(bytes, chip);
    char text[160];
    std::snprintf(text, sizeof text, "%s: %zu bytes, %d frame%s, %.3f s at 8000 Hz", id.c_str(), bytes.size(),
                  s.frames, s.frames == 1 ? "" : "s", s.seconds_8000);
    return text;
}

std::string array_text(const std::string& id, const std::vector<uint8_t>& bytes, bool python, ChipId chip) {
    if (python)
        return "# " + describe(id, bytes, chip) + "\n" + id + " = [\n" + value_lines(bytes, "0x%02x", 12) + "]\n";
    return "// " + describe(id, bytes, chip) + "\nconst uint8_t " + id + "[] PROGMEM = {\n" +
           value_lines(bytes, "0x%02X", 12) + "};\n";
}

}  // namespace

std::string source_signature(ChipId chip) {
    return std::string("LPC speech data for the ") + chip_layout(chip).label + ", written by brantholm";
}

std::string source_arrays(const std::vector<NamedChain>& chains, bool python, ChipId chip) {
    std::string out;
    std::set<std::string> used;
    for (const NamedChain& c : chains) {
        std::string id = chain_identifier(c.name);
        std::string unique = id;
        for (int n = 2; used.count(unique); n++) unique = id + "_" + std::to_string(n);
        used.insert(unique);
        out += "\n" + array_text(unique, c.bytes, python, chip);
    }
    return out;
}

// A C file is compiled for a host or for an AVR, as a .c, a .cpp or a header included from
// several places: on an AVR the arrays go to flash (PROGMEM, which the players read with
// pgm_read_byte), elsewhere PROGMEM stands for nothing; the guard, named after the arrays'
// text, lets the file be included twice.
std::string c_file(const std::string& head, const std::string& arrays) {
    // The unsigned 64-bit product wraps, as FNV expects. Equal arrays give equal guards, so a
    // second copy of the same data is skipped, while files with different arrays get different
    // guards and can be included together.
    uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (char c : arrays) hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    // The prefix takes 14 characters, the hash 16 and the terminator one: 31 of the 40.
    char guard[40];
    std::snprintf(guard, sizeof guard, "BRANTHOLM_LPC_%016llX", static_cast<unsigned long long>(hash));
    return head + "#ifndef " + guard + "\n#define " + guard +
           "\n#if defined(__AVR__)\n#include <avr/pgmspace.h>\n#elif !defined(PROGMEM)\n#define PROGMEM\n#endif\n" +
           arrays + "\n#endif\n";
}

std::string write_chain(const std::vector<uint8_t>& bytes, ChainFormat format, std::string_view name, ChipId chip) {
    const ChainFormatEntry& entry = format_entry(format);
    if (entry.kind == FormatKind::Bytes) return std::string(bytes.begin(), bytes.end());
    if (!entry.write) return {};
    NamedChain chain;
    chain.name = std::string(name);
    chain.bytes = bytes;
    return entry.write({chain}, chip);
}

std::string write_vocabulary(const std::vector<NamedChain>& chains, ChainFormat format, ChipId chip) {
    const ChainFormatEntry& entry = format_entry(format);
    if (!entry.several)
        return chains.empty() ? std::string() : write_chain(chains[0].bytes, format, chains[0].name, chip);
    return entry.write ? entry.write(chains, chip) : std::string();
}
