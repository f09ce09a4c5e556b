// SPDX-License-Identifier: GPL-3.0-or-later
// Making speech ROM images from words, and writing one word of an image back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rom/speech_rom.h"

struct RomSource {
    std::string name;
    std::vector<uint8_t> bytes;        // a chain in the image chip's layout
    std::vector<std::string> aliases;  // acorn keys that speak it ("'A'"); other layouts ignore them
};

struct RomBuildOptions {
    RomLayout layout = RomLayout::ti99;
    bool host_view = false;  // write every byte bit-reversed
    int32_t size = 0;        // bytes of the image; 0: the layout's own (ti99 32 KB, else 16 KB)
    // The layout of a plain image's chains: plain images are refused without one; the other
    // layouts speak their own chip and ignore it.
    ChipId chip{};
};

// The prefix up to and including the first "_" that every name shares and none is only
// ("spt_" of "spt_HELLO", "spt_GOODBYE"), as chain files of one vocabulary are often named;
// "" when there is none.
std::string rom_common_prefix(const std::vector<std::string>& names);

// The image size a layout is built at unless told: 32768 for ti99, 16384 for the others.
int32_t rom_default_size(RomLayout layout);
// Reads "4k", "16k", "32k", "16384", ...: 4096 or a multiple of 16384, at most 65536.
bool rom_size_from_text(const std::string& text, int32_t* size);

// The chain as an image stores it: its stop code wholly inside (one 0xFF byte added when
// the chain leaves its last bits of 1 to the reader), at most two bytes after it. False with
// `error` for a chain that does not read so in `chip`'s layout: one for another chip, or cut.
bool rom_chain_prepare(const std::vector<uint8_t>& chain, ChipId chip, const std::string& name,
                       std::vector<uint8_t>* out, std::string* error);

// Builds an image of `words` (ti99 in name order, the others in the order given). ti99:
// names of 1..255 characters among A-Z 0-9 + - . and space ("_" is taken for a space), data
// of at most 255 bytes; a balanced tree, root first, then the records in name order, then
// the data. acorn: the 95 ASCII keys (a word's key aliases, else the word named by the one
// character, else the first word), then the words, each name before its data. indexed: up
// to 255 words. Identical data, and data equal to the end of an earlier word's, are stored
// once in ti99 and indexed images. On success `rom` is the image read back (chip order)
// and `file` its file's bytes; on failure `error` says why and nothing is given.
bool rom_build(const std::vector<RomSource>& words, const RomBuildOptions& options, SpeechRom* rom,
               std::vector<uint8_t>* file, std::string* error);

// What writing a word back did.
struct RomWriteResult {
    bool in_place = false;               // the new chain fits where the old one was
    std::vector<std::string> names;      // every name that speaks the new chain (shared data)
};

// Replaces the chain of `rom.words[word]` (and of every word sharing its data) by `chain`:
// in place when it fits before the next word's data, else the data area is laid out again,
// every other word's bytes unchanged and the table following. The image keeps its size and
// view, and is read again (plain images' names follow their new addresses). False with
// `error`, and `rom` unchanged, when the chain is refused or the image has no room.
bool rom_write_word(SpeechRom& rom, int32_t word, const std::vector<uint8_t>& chain, RomWriteResult* result,
                    std::string* error);
