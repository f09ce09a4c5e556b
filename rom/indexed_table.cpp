// SPDX-License-Identifier: GPL-3.0-or-later
// TI's indexed table (byte 0 = 0x00, byte 1 = n, word i at a plain little-endian pointer
// at 2i) and images with no table at all.
#include <algorithm>
#include <cstdio>
#include <map>

#include "chain/bit_io.h"
#include "rom/rom_tables.h"

bool indexed_table_recognised(const uint8_t* bytes, int32_t size) {
    if (size < 8 || bytes[0] != 0x00 || bytes[1] == 0) return false;
    const int32_t n = bytes[1], table_end = 2 + 2 * n;
    if (table_end + 2 > size) return false;
    if (plain_le16(bytes, 2) == table_end) return true;
    // Else every pointer inside the data, and the data begins at the table's end (a word
    // written back elsewhere may leave its old bytes there for another word's sake).
    int32_t first = size;
    for (int32_t i = 1; i <= n; i++) {
        const int32_t p = plain_le16(bytes, 2 * i);
        if (p < table_end || p >= size) return false;
        first = std::min(first, p);
    }
    return first - table_end < 256;
}

void indexed_table_read(SpeechRom& rom) {
    rom.label = "TI indexed";
    const uint8_t* bytes = rom.bytes.data();
    const int32_t size = static_cast<int32_t>(rom.bytes.size());
    const int32_t n = bytes[1];
    rom.table_end = 2 + 2 * n;
    std::map<int32_t, int32_t> seen;
    for (int32_t i = 1; i <= n; i++) {
        const int32_t address = plain_le16(bytes, 2 * i);
        RomWord w;
        w.name = "mot " + std::to_string(i);
        w.entry = i;
        w.address = address;
        if (address < rom.table_end || address >= size) {
            rom.problems.push_back("word " + std::to_string(i) + " points outside the data (" +
                                   std::to_string(address) + "); left out");
            continue;
        }
        const int32_t end = rom_chain_end(bytes, size, address, rom.chip);
        if (end < 0) rom.problems.push_back("word " + std::to_string(i) + " reaches the end of the image without a stop code");
        w.length = (end < 0 ? size : end) - address;
        rom.words.push_back(std::move(w));
    }
}

namespace {

// Frames a word plausibly holds: at most 40 s of them, no more than 2 s of silence in a
// row, a speaking frame before the stop code, and no repeated frame before a whole one.
// A word does not begin with a zero byte: that is padding between words.
inline constexpr int PLAIN_FRAMES_MAX = 1600;
inline constexpr int PLAIN_SILENCE_MAX = 80;

int32_t plausible_end(const uint8_t* bytes, int32_t size, int32_t address, ChipId chip) {
    if (bytes[address] == 0x00) return -1;
    BitReader bits(bytes + address, size - address);
    int silence = 0, speaking = 0;
    bool whole = false;
    for (int n = 0; n < PLAIN_FRAMES_MAX; n++) {
        LpcFrame f = bits.read_frame(chip);
        if (bits.bit() > int64_t(size - address) * 8) return -1;
        if (f.energy == STOP_ENERGY) return speaking > 0 ? address + static_cast<int32_t>((bits.bit() - 1) / 8) + 1 : -1;
        if (f.energy == 0) {
            if (++silence > PLAIN_SILENCE_MAX) return -1;
            continue;
        }
        silence = 0;
        speaking++;
        if (f.repeat && !whole) return -1;
        whole = true;
    }
    return -1;
}

}  // namespace

void plain_words_read(SpeechRom& rom) {
    rom.label = "sans table";
    const uint8_t* bytes = rom.bytes.data();
    const int32_t size = static_cast<int32_t>(rom.bytes.size());
    // Words back to back: the first plausible chain at or after the end of the one before.
    for (int32_t at = 0; at < size;) {
        const int32_t end = plausible_end(bytes, size, at, rom.chip);
        if (end < 0) {
            at++;
            continue;
        }
        char name[32];
        std::snprintf(name, sizeof name, "mot à 0x%04X", static_cast<unsigned>(at));
        RomWord w;
        w.name = name;
        w.address = at;
        w.length = end - at;
        rom.words.push_back(std::move(w));
        at = end;
    }
}

// Pointer tables (acorn and indexed): plain little-endian words from `first` to `end`.
void pointer_table_move(SpeechRom& rom, int32_t first, int32_t end, const std::vector<RomMove>& moves) {
    for (int32_t at = first; at + 1 < end; at += 2) {
        const int32_t p = plain_le16(rom.bytes.data(), at);
        for (const RomMove& m : moves)
            if (m.from_address == p) {
                rom.bytes[static_cast<size_t>(at)] = static_cast<uint8_t>(m.to_address & 0xFF);
                rom.bytes[static_cast<size_t>(at) + 1] = static_cast<uint8_t>(m.to_address >> 8);
                break;
            }
    }
}

void rom_table_move(SpeechRom& rom, const std::vector<RomMove>& moves) {
    switch (rom.layout) {
    case RomLayout::ti99: ti99_table_move(rom, moves); break;
    case RomLayout::acorn: pointer_table_move(rom, 64, rom.table_end - 1, moves); break;
    case RomLayout::indexed: pointer_table_move(rom, 2, rom.table_end, moves); break;
    case RomLayout::plain: break;
    }
}
