// SPDX-License-Identifier: GPL-3.0-or-later
// Reading chains from a file's content, whatever format it is in, and writing chains in a
// chosen format. A file with several chains is a vocabulary.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/chain_formats.h"
#include "formats/text_read.h"

// What the warnings say, as data: for messages in the editor's language.
// Unread and TooLarge come with a refusal: a text that no format reads, or one too large
// for the text formats.
struct VocabularyNote {
    enum Kind { Cut, LeftOut, PlainText, Unread, TooLarge, ReadAs } kind;
    std::string name;    // Cut: the chain ("" for raw content); LeftOut: the array; PlainText: the text format tried
    int line = 0;        // LeftOut, PlainText, Unread: the line
    int64_t length = 0;  // Cut: bytes the source gives; TooLarge: the size of the file
    bool not_bytes = false;  // LeftOut: values outside 0..255 rather than a broken array
    ChainFormat format = ChainFormat::Raw;  // PlainText, Unread, TooLarge: the closest format; ReadAs: the one read
    ChainFormat named = ChainFormat::Raw;   // ReadAs: the binary format the file's extension names
};

struct Vocabulary {
    ChainFormat format = ChainFormat::Raw;  // the format the content was read as
    std::vector<NamedChain> chains;         // in file order; every one has a name
    std::vector<std::string> warnings;      // for the user: cuts, arrays left out, text read as raw
    std::vector<VocabularyNote> notes;      // the same, as data
    bool names_chip = false;                // the content says which chip it is for (frame text)
    ChipId chip{};                          // that chip, else the request's: the chains' layout
    // The content is a container whose product speaks `chip` (a speech ROM image): the chip
    // to read its words with unless another is asked for.
    bool tells_chip = false;
};

struct VocabularyRequest {
    // The chip is part of every request: frame text that names none is read in its layout.
    explicit VocabularyRequest(ChipId layout) : chip(layout) {}

    std::string label;           // the file as messages name it
    std::string name;            // name for a chain the content does not name; empty: the stem of `label`
    bool forced = false;         // read as `format` only, never guess
    ChainFormat format = ChainFormat::Raw;
    int64_t content_size = -1;   // size of the whole file when `content` is only its start
    ChipId chip;                 // layout for frame text that names no chip
};

// Reads `content`. Unless forced, the format comes from the content: C arrays, Python
// lists, frame text and hex text are tried as their marks suggest; binary content is raw
// bytes (the first 65,536). Plain text of several lines that none of them reads is
// refused: false, and `error` names the closest format (frame text when the text has its
// marks, else the reader that failed furthest) and its failing line; so is such a text too
// large to be read whole (content_size over FORMAT_FILE_MAX). Either refusal leaves its
// note (Unread, TooLarge) in out->notes. One line of printable bytes
// may be a chain: it is read as raw bytes, with a warning naming the closest format and
// its failing line. A forced format that does not read gives
// false and `error` (naming the line). Chains longer than 65,536 bytes are cut, with a
// warning. Content read as text although the label's extension names a binary format (a
// .lpc of hex digits) is said, with a warning and a ReadAs note.
bool read_vocabulary(std::string_view content, const VocabularyRequest& request, Vocabulary* out,
                     std::string* error);

// Printable characters, tabs and line breaks only (UTF-8 allowed), and at least one byte.
bool is_plain_text(std::string_view content);

// The chain of `vocabulary` named `name`: an exact match, else the one match ignoring
// case, else a chain with that alias (exactly). -1 when there is none.
int vocabulary_find(const Vocabulary& vocabulary, std::string_view name);

// The bytes of one chain written in `format`, named `name` in the formats that name
// arrays (made a valid identifier). Raw is the bytes exactly.
// Frame text and the comments of the arrays read the frames in `chip`'s layout and name it.
// C and Arduino arrays are in PROGMEM; a C file defines PROGMEM empty where the target
// has no avr/pgmspace.h, and carries an include guard.
std::string write_chain(const std::vector<uint8_t>& bytes, ChainFormat format, std::string_view name,
                        ChipId chip);
// Several chains in one file of a format that holds several (C, Arduino, Python); every
// chain keeps its own name (made a valid identifier, and unique).
std::string write_vocabulary(const std::vector<NamedChain>& chains, ChainFormat format,
                             ChipId chip);

// Whether saving `chain` back can replace just its bytes inside the file it was read from:
// a chain of a format that writes words back (C, Arduino, Python), read with its place.
bool chain_replaceable(const Vocabulary& vocabulary, const NamedChain& chain);
// `source` with the values of `chain` (one of the chains read from it) replaced by `bytes`,
// written in the style the array had (hex or decimal, case, values per line, indent); a
// size written between "[" and "]" follows the new length. Every other byte of `source`
// stays as it was.
std::string replace_chain_values(std::string_view source, ChainFormat format, const NamedChain& chain,
                                 const std::vector<uint8_t>& bytes);
// `file` (read as `format`, `chain` one of its chains) with that chain's bytes replaced by
// `bytes` through the format's write-back, every other byte kept: *out the whole file. False,
// with `error`, when the format writes no word back or its container cannot take the bytes.
bool chain_write_back(std::string_view file, ChainFormat format, const NamedChain& chain,
                      const std::vector<uint8_t>& bytes, std::string* out, std::string* error);
