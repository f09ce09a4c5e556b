// SPDX-License-Identifier: GPL-3.0-or-later
// Writing chains as text: hex text, C and Arduino arrays, Python lists, frame text.
#include <cstdio>
#include <set>

#include "formats/frame_stream.h"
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

// The opening line takes the comment sign of the target language. C also needs stdint.h for the
// uint8_t of its arrays; an Arduino sketch gets that type, and PROGMEM, from Arduino.h, which the
// Arduino build adds.
std::string header(ChainFormat format, ChipId chip) {
    std::string text = std::string("LPC speech data for the ") + chip_layout(chip).label + ", written by brantholm";
    if (format == ChainFormat::Python) return "# " + text + "\n";
    if (format == ChainFormat::C) return "// " + text + "\n#include <stdint.h>\n";
    return "// " + text + "\n";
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

// Only C gets the include guard and the PROGMEM fallback. `arrays` must be complete by now, since
// the guard is computed from its text.
std::string file_text(ChainFormat format, ChipId chip, const std::string& arrays) {
    if (format == ChainFormat::C) return c_file(header(format, chip), arrays);
    return header(format, chip) + arrays;
}

// `id` is used as it stands, so it must already have passed through chain_identifier and be unique
// in its file. C and Arduino share one form; what differs between them is added by file_text.
std::string array_text(const std::string& id, const std::vector<uint8_t>& bytes, ChainFormat format, ChipId chip) {
    if (format == ChainFormat::Python)
        return "# " + describe(id, bytes, chip) + "\n" + id + " = [\n" + value_lines(bytes, "0x%02x", 12) + "]\n";
    return "// " + describe(id, bytes, chip) + "\nconst uint8_t " + id + "[] PROGMEM = {\n" +
           value_lines(bytes, "0x%02X", 12) + "};\n";
}

std::string hex_text(const std::vector<uint8_t>& bytes) {
    std::string out;
    for (size_t i = 0; i < bytes.size(); i++) {
        out += byte_text(bytes[i], "%02x");
        // One condition covers both the full line and the last byte, so 16 bytes end with a single
        // line break, and 17 bytes give a second line with one value.
        out += (i + 1) % 16 == 0 || i + 1 == bytes.size() ? "\n" : " ";
    }
    return out;
}

// Comment lines starting with "#" come first, then the rows of frame_row_text and a closing stop
// row. The name is left out when empty; the chip is always given because the rows depend on its
// frame layout.
std::string frame_text(const std::vector<uint8_t>& bytes, std::string_view name, ChipId chip) {
    std::string out = std::string("# brantholm frame text: one line per frame of a ") + chip_layout(chip).label +
                      " LPC chain\n";
    out += "# fields: frame energy repeat pitch k1 k2 k3 k4 k5 k6 k7 k8 k9 k10"
           " (\"_\" is repeat 0, \"<>\" a field the frame does not carry)\n";
    if (!name.empty()) out += "# name: " + std::string(name) + "\n";
    out += std::string("# chip: ") + chip_name(chip) + "\n";
    ChainFrames read = chain_frames_read(bytes, chip);
    for (size_t i = 0; i < read.frames.size(); i++) out += frame_row_text(static_cast<int>(i), read.frames[i]) + "\n";
    // The reader keeps the stop frame out of `frames`, so the row is made here. It is added even
    // when reading ended at the frame limit.
    LpcFrame stop{};
    stop.energy = STOP_ENERGY;
    std::string end = frame_row_text(static_cast<int>(read.frames.size()), stop);
    // Keeps the number column of eight characters and the two-digit energy, dropping the fields a
    // stop frame does not carry. After three frames the row starts with " 004".
    out += end.substr(0, 10) + "\n";
    return out;
}

}  // namespace

// The result is a byte container, not always text: Raw may hold zero bytes, so take its length
// from size() and not from c_str(). `name` matters only to the frame text and the array formats,
// and only the arrays turn it into an identifier.
std::string write_chain(const std::vector<uint8_t>& bytes, ChainFormat format, std::string_view name, ChipId chip) {
    switch (format) {
    case ChainFormat::Raw: return std::string(bytes.begin(), bytes.end());
    case ChainFormat::Hex: return hex_text(bytes);
    case ChainFormat::Frames: return frame_text(bytes, name, chip);
    case ChainFormat::C:
    case ChainFormat::Arduino:
    case ChainFormat::Python:
        return file_text(format, chip, "\n" + array_text(chain_identifier(name), bytes, format, chip));
    }
    return {};
}

// A format that holds one chain gets the first chain and ignores the others; with no chains it
// gives an empty string. The array formats put all chains behind one header, in the order given.
std::string write_vocabulary(const std::vector<NamedChain>& chains, ChainFormat format, ChipId chip) {
    if (!format_holds_several(format))
        return chains.empty() ? std::string() : write_chain(chains[0].bytes, format, chains[0].name, chip);
    std::string out;
    std::set<std::string> used;
    for (const NamedChain& c : chains) {
        std::string id = chain_identifier(c.name);
        std::string unique = id;
        // Numbering starts at 2 and goes on until the name is free. Chains "a", "a" and "a_2"
        // become "a", "a_2" and "a_2_2", since the third name is already taken by the second
        // chain.
        for (int n = 2; used.count(unique); n++) unique = id + "_" + std::to_string(n);
        used.insert(unique);
        out += "\n" + array_text(unique, c.bytes, format, chip);
    }
    return file_text(format, chip, out);
}
