// SPDX-License-Identifier: GPL-3.0-or-later
// Speech ROM images: the contents of one or more TMS6100/TMS6125 VSMs (voice synthesis
// memories), the words they hold and the tables that find them.
//
// A VSM shifts each byte out from bit 0, the chain layout itself, so the bytes at a word's
// address are a chain ("chip order"). Its Read Byte hands the host each byte bit-reversed,
// so tables meant for the host CPU (names, counts, TI-99 tree pointers) are stored
// bit-reversed; Read-and-Branch pointers and speech data are stored plainly. An image file
// is in chip order, or wholly bit-reversed ("host view", as some TI-99 emulators load it).
//
// Layouts:
//   ti99     0x00 0x55 (0xAA host), then name records from 1: length n, n ASCII bytes,
//            left and right child offsets (big-endian, 0 none), 0x00, data address
//            (big-endian), data length; the record at 1 is the root of a search tree in
//            ASCII byte order. Host side, so stored bit-reversed. Chips: tms5200.
//   acorn    0x00 0xFF; 2-55 strings; 56-57 ASCII entries, 58-59 pointers (host side,
//            little-endian); 60-63 two plain 0x4000 values; from 64 plain little-endian
//            pointers, word N at 2N (N from 32: the ASCII codes, then the words); 0xFF
//            after the last. Each word's name sits just before its data, backwards, one
//            byte per character (ASCII << 1, host side). Chips: tms5220.
//   indexed  byte 0 = 0x00, byte 1 = n, word i (1..n) at a plain little-endian pointer
//            at 2i; the first word starts at 2 + 2n. Chips: tms5220.
//   plain    no table: words back to back, found by reading chains. The chip is not told.
//
// Threads: everything here works on the values it is handed; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chain/chip_variant.h"

enum class RomLayout : int32_t { ti99, acorn, indexed, plain };

inline constexpr int32_t VSM_BYTES = 16384;       // one TMS6100
inline constexpr int32_t VSM_SMALL_BYTES = 4096;  // one TMS6125
inline constexpr int32_t ROM_IMAGE_MAX = 65536;   // the 16-bit addresses of the tables

// "ti99", "acorn", "indexed", "plain".
const char* rom_layout_name(RomLayout layout);
bool rom_layout_from_name(std::string_view name, RomLayout* layout);
// The chip a layout's products speak with: ti99 tms5200, acorn and indexed tms5220; ChipId{}
// for plain images, whose chip the layout does not tell (the reader or the builder is told it).
ChipId rom_layout_chip(RomLayout layout);

inline uint8_t byte_bit_reversed(uint8_t b) {
    b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
    b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
    return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

struct RomWord {
    std::string name;     // the stored name; plain images: "mot à 0x1234"
    int32_t address = 0;  // chip-order byte offset of its chain in the image
    int32_t length = 0;   // bytes of the chain (ti99: the stored length; else to the stop code)
    // Where the table holds the word: ti99 the record's offset; acorn the word number N
    // (127..); indexed the entry i (1..n); plain -1.
    int32_t entry = -1;
    int32_t block = 0;    // index of the first word with the same address and length
    int32_t lead = 0;     // bytes before `address` that belong to the word (acorn: its name)
    std::vector<std::string> aliases;  // acorn: the ASCII keys that speak it, as "'A'"
};

struct SpeechRom {
    std::vector<uint8_t> bytes;  // the image in chip order, whole
    RomLayout layout = RomLayout::plain;
    bool host_view = false;      // the file held every byte bit-reversed
    ChipId chip{};               // whose layout the chains are read in: the layout's, or the one
                                 // a plain image was read as
    bool chip_known = false;     // the layout tells the chip (false for plain images)
    int32_t table_end = 0;       // first byte after the table (acorn: after its 0xFF)
    int32_t data_end = 0;        // first byte after the last word's data
    std::vector<RomWord> words;  // in table order (ti99: name order)
    std::vector<std::string> problems;  // what could not be read, for the user
    std::string label;           // "TI-99/4A", "Acorn PHROM", ...
};

// Whether `content` reads as a speech ROM image with a table (ti99, acorn, indexed), or,
// when `plain_too`, as a VSM-sized image of back-to-back chains. Cheap: looks at the table
// only.
bool rom_recognised(const uint8_t* content, int64_t size, bool plain_too);

// Reads `content` (chip order or host view, told apart by its table). Returns false with
// `error` when it is no image (too small, too large, or plain without `plain_too`). A
// table that goes wrong part way is read as far as it can be: the words read stay, and
// `problems` says what was left out. `plain_chip` is the layout plain images are read in; a plain image
// with no chip given (ChipId{}) is refused with `error`.
bool rom_read(const uint8_t* content, int64_t size, bool plain_too, ChipId plain_chip, SpeechRom* rom,
              std::string* error);

// The bytes of the image as its file holds them (host view when it was read so).
std::vector<uint8_t> rom_file_bytes(const SpeechRom& rom);

// Where a chain starting at `address` of `bytes` ends: the byte after the one that holds
// the last bit of its stop code, or -1 when no stop code comes inside the bytes within
// 65,536 frames. *frames (when given) counts the frames before it.
int32_t rom_chain_end(const uint8_t* bytes, int32_t size, int32_t address, ChipId chip, int32_t* frames = nullptr);

// Blocks: one per distinct (address, length), in the order of their first word.
struct RomBlock {
    int32_t address;
    int32_t length;
    std::vector<int32_t> words;  // indices into rom.words, the first word first
};
std::vector<RomBlock> rom_blocks(const SpeechRom& rom);

// Bytes used (table and data) and free (the rest of the image).
int32_t rom_bytes_used(const SpeechRom& rom);
