// SPDX-License-Identifier: GPL-3.0-or-later
// Acorn's word PHROM table. Host-side fields (the strings, the two counts, the names) are
// stored bit-reversed; the pointers are plain, as Read and Branch loads them. Word N of
// the table (N from 32) is at byte 2N; the first `ascii` entries speak the ASCII codes
// 32.., the rest are the words. A word's name is stored before its data, backwards: the
// byte just before the data holds the first character, as (code << 1) host side.
#include <algorithm>
#include <map>

#include "rom/rom_tables.h"

namespace {

int32_t host_le16(const uint8_t* bytes, int32_t at) {
    return byte_bit_reversed(bytes[at]) | byte_bit_reversed(bytes[at + 1]) << 8;
}

// A stored name character: (code << 1) host side, code printable.
bool name_byte(uint8_t stored, char* c) {
    const int h = byte_bit_reversed(stored);
    if ((h & 1) != 0 || (h >> 1) < 0x20 || (h >> 1) > 0x7E) return false;
    *c = static_cast<char>(h >> 1);
    return true;
}

}  // namespace

std::string acorn_alias(int code) { return std::string("'") + static_cast<char>(code) + "'"; }

bool acorn_table_recognised(const uint8_t* bytes, int32_t size) {
    if (size < 70 || bytes[0] != 0x00 || bytes[1] != 0xFF) return false;
    const int32_t count = host_le16(bytes, 58), ascii = host_le16(bytes, 56);
    const int32_t end = 64 + 2 * count;
    if (count < 1 || ascii > count || end >= size || bytes[end] != 0xFF) return false;
    const int32_t first = plain_le16(bytes, 64);
    return first > end && first < size;
}

void acorn_table_read(SpeechRom& rom) {
    rom.label = "Acorn PHROM";
    const uint8_t* bytes = rom.bytes.data();
    const int32_t size = static_cast<int32_t>(rom.bytes.size());
    const int32_t count = host_le16(bytes, 58), ascii = host_le16(bytes, 56);
    rom.table_end = 64 + 2 * count + 1;
    // Each distinct address once, in table order; its entries and keys.
    std::map<int32_t, size_t> by_address;
    std::vector<std::pair<int, int32_t>> keys;  // ASCII code, address
    for (int32_t i = 0; i < count; i++) {
        const int32_t n = 32 + i, address = plain_le16(bytes, 2 * n);
        if (address < rom.table_end || address >= size) {
            rom.problems.push_back("entry " + std::to_string(n) + " points outside the data (" +
                                   std::to_string(address) + "); left out");
            continue;
        }
        if (i < ascii) {
            keys.emplace_back(n, address);
            continue;
        }
        if (by_address.count(address)) continue;
        RomWord w;
        w.address = address;
        w.entry = n;
        const int32_t end = rom_chain_end(bytes, size, address, ChipId::tms5220);
        if (end < 0) {
            rom.problems.push_back("word " + std::to_string(n) + " reaches the end of the image without a stop code");
            w.length = size - address;
        } else {
            w.length = end - address;
        }
        by_address[address] = rom.words.size();
        rom.words.push_back(std::move(w));
    }
    // An ASCII key whose address is no word's is a word of its own.
    for (auto [code, address] : keys) {
        if (!by_address.count(address)) {
            RomWord w;
            w.address = address;
            w.entry = code;
            const int32_t end = rom_chain_end(bytes, size, address, ChipId::tms5220);
            w.length = end < 0 ? size - address : end - address;
            by_address[address] = rom.words.size();
            rom.words.push_back(std::move(w));
        }
        rom.words[by_address[address]].aliases.push_back(acorn_alias(code));
    }
    // Names: from the end of the word before (in address order) up to the data.
    std::vector<int32_t> ends;
    for (const RomWord& w : rom.words) ends.push_back(w.address + w.length);
    std::sort(ends.begin(), ends.end());
    for (RomWord& w : rom.words) {
        auto before = std::upper_bound(ends.begin(), ends.end(), w.address);
        const int32_t floor = before == ends.begin() ? rom.table_end : std::max(rom.table_end, *std::prev(before));
        char c;
        for (int32_t at = w.address - 1; at >= floor && name_byte(bytes[at], &c); at--) w.name += c;
        w.lead = static_cast<int32_t>(w.name.size());
        if (w.name.empty()) w.name = "mot " + std::to_string(w.entry);
    }
}

std::vector<uint8_t> acorn_name_bytes(const std::string& name) {
    std::vector<uint8_t> out;
    for (auto c = name.rbegin(); c != name.rend(); ++c)
        out.push_back(byte_bit_reversed(static_cast<uint8_t>(static_cast<uint8_t>(*c) << 1)));
    return out;
}

void acorn_table_write(std::vector<uint8_t>& image, const std::vector<int32_t>& keys,
                       const std::vector<int32_t>& words) {
    const int32_t ascii = static_cast<int32_t>(keys.size());
    const int32_t count = ascii + static_cast<int32_t>(words.size());
    image[0] = 0x00;
    image[1] = 0xFF;
    put_host_byte(image, 56, ascii & 0xFF);
    put_host_byte(image, 57, ascii >> 8);
    put_host_byte(image, 58, count & 0xFF);
    put_host_byte(image, 59, count >> 8);
    // Two plain values, as in Acorn's own PHROM: the end of its 16 KB bank.
    const int32_t end = std::min<int32_t>(static_cast<int32_t>(image.size()), VSM_BYTES);
    for (int at : {60, 62}) {
        image[static_cast<size_t>(at)] = static_cast<uint8_t>(end & 0xFF);
        image[static_cast<size_t>(at) + 1] = static_cast<uint8_t>(end >> 8);
    }
    int32_t at = 64;
    for (const std::vector<int32_t>* list : {&keys, &words})
        for (int32_t address : *list) {
            image[static_cast<size_t>(at++)] = static_cast<uint8_t>(address & 0xFF);
            image[static_cast<size_t>(at++)] = static_cast<uint8_t>(address >> 8);
        }
    image[static_cast<size_t>(at)] = 0xFF;
}
