// SPDX-License-Identifier: GPL-3.0-or-later
// The tables of each layout, as the reader, the writer and the builder use them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rom/speech_rom.h"

// Recognisers over chip-order bytes: the table's own marks only.
bool ti99_table_recognised(const uint8_t* bytes, int32_t size);
bool acorn_table_recognised(const uint8_t* bytes, int32_t size);
bool indexed_table_recognised(const uint8_t* bytes, int32_t size);

// Fill rom.words, table_end and problems from rom.bytes.
void ti99_table_read(SpeechRom& rom);
void acorn_table_read(SpeechRom& rom);
void indexed_table_read(SpeechRom& rom);
void plain_words_read(SpeechRom& rom);

// Reads chip-order or host-view `content` as `layout`, with no recognising.
void rom_read_as(const uint8_t* content, int64_t size, RomLayout layout, bool host_view, ChipId chip, SpeechRom* rom);

// Sets block, and data_end from the words.
void rom_link_blocks(SpeechRom& rom);

// A host-side value as stored: the byte bit-reversed.
inline uint8_t host_byte(const std::vector<uint8_t>& bytes, int32_t at) { return byte_bit_reversed(bytes[static_cast<size_t>(at)]); }
inline void put_host_byte(std::vector<uint8_t>& bytes, int32_t at, int value) {
    bytes[static_cast<size_t>(at)] = byte_bit_reversed(static_cast<uint8_t>(value));
}
inline int32_t plain_le16(const uint8_t* bytes, int32_t at) { return bytes[at] | bytes[at + 1] << 8; }

// How an ASCII key of an Acorn table is named among a word's aliases: "'A'".
std::string acorn_alias(int code);

// Rewrites the table in rom.bytes: every entry that leads to a move's (from_address,
// from_length) leads to its (to_address, to_length) instead. ti99 records match address and
// length and store the new length; pointer tables match the address. Moves are applied
// together, each entry once.
struct RomMove {
    int32_t from_address, from_length, to_address, to_length;
};
void rom_table_move(SpeechRom& rom, const std::vector<RomMove>& moves);
void ti99_table_move(SpeechRom& rom, const std::vector<RomMove>& moves);

// Where the builder put a word's data.
struct RomPlaced {
    int32_t address, length;
};
// The table of a new image, its names in name order, each placed; `image` holds 0x55 and
// room for the records (ti99_table_bytes of them) from byte 0.
int32_t ti99_table_bytes(const std::vector<std::string>& names);
void ti99_table_write(std::vector<uint8_t>& image, const std::vector<std::string>& names,
                      const std::vector<RomPlaced>& placed);
// The bytes of an Acorn name as stored before the data, the first character last.
std::vector<uint8_t> acorn_name_bytes(const std::string& name);
// The Acorn header and pointer table: `keys` (95, codes 32..126) and `words` addresses.
void acorn_table_write(std::vector<uint8_t>& image, const std::vector<int32_t>& keys,
                       const std::vector<int32_t>& words);
