// SPDX-License-Identifier: GPL-3.0-or-later
// The table of chain formats. Every format is one ChainFormatEntry: its names, extensions,
// titles, how its content is recognised, its reader and writers. The CLI's --format and
// --to, the choosers' filters, detection (read_vocabulary) and the word picker all read
// this table and nothing else; no code outside a format's own file asks which format it is.
//
// A format registers itself with one file and one line:
//
//   // formats/wav_marks.cpp: the format's own file
//   #include "formats/format_registry.h"
//   namespace {
//   bool looks_like_marks(std::string_view content) { return content.starts_with("RIFF"); }
//   TextRead read_marks(std::string_view content, ChipId chip) { ... }
//   }  // namespace
//   const ChainFormatEntry wav_marks_format = {
//       .id = ChainFormat::WavMarks,
//       .name = "marks",
//       .extensions = ".wmk",
//       .title_fr = "Repères de son",
//       .title_en = "Sound marks",
//       .reading = "sound marks",
//       .kind = FormatKind::Binary,
//       .several = true,
//       .rank = 10,
//       .suggested = looks_like_marks,
//       .read = read_marks,
//       .write_back = write_marks_back,   // a word's bytes replaced inside the file
//   };
//
//   // formats/format_list.h: the one line, where the choosers are to list it
//   BRANTHOLM_FORMAT(WavMarks, wav_marks_format)
//
// (and the file in formats/CMakeLists.txt). A format that holds several words inside a
// container of its own (a C source, a speech ROM image) reads them with their places
// (NamedChain::values_begin/values_end, offsets into the content) and writes a changed
// word back with write_back, which replaces that word's bytes and keeps every other byte.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "chain/chip_variant.h"
#include "formats/chain_formats.h"
#include "formats/text_read.h"

enum class FormatKind {
    Bytes,   // the content is the chain, byte for byte: what binary content is read as when no
             // binary format recognises it (one entry of the table)
    Text,    // plain text (UTF-8, a byte order mark skipped), read whole
    Binary,  // binary content holding chains at places of its own (an image), read whole
};

// Reads a whole content (text without its byte order mark). On failure, fail_line is the
// line of a text where reading stopped (0 for binary content) and fail_reason says why.
// `chip`: the layout of frames the content does not name a chip for (a reader that knows
// its chip sets names_chip and chip). A reader of chains found at places inside the content
// sets values_begin/values_end to each chain's bytes (or values) in `content`.
using FormatReader = TextRead (*)(std::string_view content, ChipId chip);
// The file of one or several chains (the formats that hold one are handed exactly one):
// each keeps its name where the format names chains.
using FormatWriter = std::string (*)(const std::vector<NamedChain>& chains, ChipId chip);
// `file` (the content `chain` was read from, as it stands) with that chain's bytes
// replaced by `bytes` and every other byte kept. False, with a reason in `error` (English,
// one line), when the container cannot take them (no room for a longer word).
using FormatWriteBack = bool (*)(std::string_view file, const NamedChain& chain, const std::vector<uint8_t>& bytes,
                                 std::string* out, std::string* error);

struct ChainFormatEntry {
    ChainFormat id;
    const char* name;                // --format and --to, lower case: "bin"
    const char* alias = nullptr;     // another name the options take: "raw"
    const char* extensions = "";     // ".lpc .bin": blank-separated, matched in any case; the first is written
    const char* title_fr = "";       // choosers and the editor's messages (UTF-8): "Chaîne LPC brute"
    const char* title_en = "";       // "Raw LPC chain"
    const char* reading = "";        // the CLI's messages, after "read as": "raw bytes", "C source"
    FormatKind kind = FormatKind::Text;
    bool several = false;            // one file holds several chains, each named
    bool frames_only = false;        // the writer keeps the frames before the stop code, not the bytes after it
    bool player_reads = false;       // a player reads the chain as written, on past its last byte (an array
                                     // compiled into flash): a chain without a stop code is given one
    // Detection: content of the entry's kind is tried with the entries whose `suggested`
    // holds, lowest rank first; the first whose reader reads it is the format. Null: tried
    // only when chosen (or as the variant below).
    int rank = 0;
    bool (*suggested)(std::string_view content) = nullptr;
    // When no entry reads a text, the closest format is the one whose reader went furthest,
    // unless an entry with `suggestion_decides` was tried: its marks make it the closest.
    bool suggestion_decides = false;
    // A variant reads with the reader of `variant_of`: content that entry reads is this
    // format when `variant_marks` holds (an Arduino sketch is a C source with PROGMEM).
    const ChainFormatEntry* variant_of = nullptr;
    bool (*variant_marks)(std::string_view content) = nullptr;
    FormatReader read = nullptr;     // null for Bytes: the content is the chain
    FormatWriter write = nullptr;    // null for Bytes (the bytes as they stand), and for a
                                     // format whose files are not made from chains
    FormatWriteBack write_back = nullptr;  // null: a chain is saved by writing the file anew
};

// Every entry, in the table's order (the choosers' order).
std::span<const ChainFormatEntry* const> format_entries();
// The entry of a format.
const ChainFormatEntry& format_entry(ChainFormat format);
// The entry of kind Bytes: what binary content no binary format recognises is read as.
const ChainFormatEntry& bytes_format_entry();
// Whether files of the format can be written from chains (Bytes, or a writer).
bool format_writable(ChainFormat format);

// The entries as defined in their files.
#define BRANTHOLM_FORMAT(id, entry) extern const ChainFormatEntry entry;
#include "formats/format_list.h"
#undef BRANTHOLM_FORMAT
