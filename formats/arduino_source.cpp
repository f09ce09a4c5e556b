// SPDX-License-Identifier: GPL-3.0-or-later
// Arduino sketches: C arrays in program memory (PROGMEM), read as C sources.
#include <cctype>

#include "formats/format_registry.h"
#include "formats/source_writer.h"
#include "formats/vocabulary.h"

namespace {

// A sketch puts its arrays in PROGMEM, which Arduino.h defines; a C file that defines
// PROGMEM itself (empty where the target has no such section) is C for any compiler.
bool arduino_source(std::string_view text) {
    if (text.find("PROGMEM") == std::string_view::npos) return false;
    for (size_t at = text.find("define"); at != std::string_view::npos; at = text.find("define", at + 6)) {
        size_t p = at + 6;
        while (p < text.size() && (text[p] == ' ' || text[p] == '\t')) p++;
        if (text.substr(p, 7) == "PROGMEM" && (p + 7 == text.size() || !(std::isalnum(static_cast<unsigned char>(text[p + 7])) || text[p + 7] == '_')))
            return false;
    }
    return true;
}

}  // namespace

const ChainFormatEntry arduino_source_format = {
    .id = ChainFormat::Arduino,
    .name = "arduino",
    .extensions = ".ino",
    .title_fr = "Tableau Arduino PROGMEM",
    .title_en = "Arduino PROGMEM array",
    .reading = "C source",
    .kind = FormatKind::Text,
    .several = true,
    .player_reads = true,
    .variant_of = &c_source_format,
    .variant_marks = arduino_source,
    .read = [](std::string_view content, ChipId) { return read_c_source(content); },
    .write = [](const std::vector<NamedChain>& chains, ChipId chip) {
        return "// " + source_signature(chip) + "\n" + source_arrays(chains, false, chip);
    },
    .write_back = [](std::string_view file, const NamedChain& chain, const std::vector<uint8_t>& bytes,
                     std::string* out, std::string*) {
        *out = replace_chain_values(file, ChainFormat::Arduino, chain, bytes);
        return true;
    },
};
