// SPDX-License-Identifier: GPL-3.0-or-later
// The TI-99/4A speech synthesizer's name tree. A record (host side, so every byte stored
// bit-reversed) is:
//
//   n | name (n bytes) | left (2, big-endian) | right (2) | 0x00 | address (2) | length (1)
//
// 0 is no child; the record at 1 is the root. The console compares the wanted name with a
// record's name byte by byte and goes left when smaller, right when larger.
#include <algorithm>
#include <set>

#include "rom/rom_tables.h"

namespace {

inline int32_t host16(const uint8_t* bytes, int32_t at) {
    return byte_bit_reversed(bytes[at]) << 8 | byte_bit_reversed(bytes[at + 1]);
}

struct Record {
    int32_t offset, left, right, address, length;
    std::string name;
};

// The record at `offset`, when it lies inside the image and its name is text.
bool read_record(const uint8_t* bytes, int32_t size, int32_t offset, Record* r) {
    if (offset < 1 || offset >= size) return false;
    const int32_t n = byte_bit_reversed(bytes[offset]);
    if (n == 0 || offset + 1 + n + 8 > size) return false;
    r->offset = offset;
    r->name.clear();
    for (int32_t i = 0; i < n; i++) {
        const int c = byte_bit_reversed(bytes[offset + 1 + i]);
        if (c < 0x20 || c > 0x7E) return false;
        r->name += static_cast<char>(c);
    }
    const int32_t p = offset + 1 + n;
    r->left = host16(bytes, p);
    r->right = host16(bytes, p + 2);
    r->address = host16(bytes, p + 5);
    r->length = byte_bit_reversed(bytes[p + 7]);
    return true;
}

}  // namespace

bool ti99_table_recognised(const uint8_t* bytes, int32_t size) {
    Record r;
    if (size < 16 || bytes[0] != 0x55 || !read_record(bytes, size, 1, &r)) return false;
    return r.address > 0 && r.address + r.length <= size;
}

void ti99_table_read(SpeechRom& rom) {
    rom.label = "TI-99/4A";
    const uint8_t* bytes = rom.bytes.data();
    const int32_t size = static_cast<int32_t>(rom.bytes.size());
    std::vector<Record> records;
    std::set<int32_t> seen;
    // Depth first from the root, every record once: a loop or a second way to a record
    // ends that branch.
    std::vector<int32_t> todo{1};
    while (!todo.empty()) {
        const int32_t at = todo.back();
        todo.pop_back();
        if (!seen.insert(at).second) {
            rom.problems.push_back("the tree leads back to the record at " + std::to_string(at) +
                                   "; that branch is read once");
            continue;
        }
        Record r;
        if (!read_record(bytes, size, at, &r)) {
            rom.problems.push_back("no readable record at " + std::to_string(at) + "; its branch is left out");
            continue;
        }
        records.push_back(r);
        rom.table_end = std::max(rom.table_end, at + static_cast<int32_t>(r.name.size()) + 9);
        for (int32_t child : {r.right, r.left})
            if (child != 0) todo.push_back(child);
    }
    std::sort(records.begin(), records.end(), [](const Record& a, const Record& b) { return a.name < b.name; });
    for (size_t i = 0; i < records.size(); i++) {
        const Record& r = records[i];
        if (i > 0 && records[i - 1].name == r.name)
            rom.problems.push_back("the name \"" + r.name + "\" stands twice in the tree");
        if (r.address + r.length > size || r.length == 0) {
            rom.problems.push_back("\"" + r.name + "\": its data (" + std::to_string(r.address) + ", " +
                                   std::to_string(r.length) + " bytes) lies outside the image; left out");
            continue;
        }
        if (r.address < rom.table_end) {
            rom.problems.push_back("\"" + r.name + "\": its data overlaps the table; left out");
            continue;
        }
        RomWord w;
        w.name = r.name;
        w.address = r.address;
        w.length = r.length;
        w.entry = r.offset;
        rom.words.push_back(std::move(w));
    }
    // The console's search from the root must reach every name.
    for (const RomWord& w : rom.words) {
        int32_t at = 1;
        Record r;
        for (int steps = 0; steps < 512 && read_record(bytes, size, at, &r); steps++) {
            if (r.name == w.name) break;
            at = w.name < r.name ? r.left : r.right;
        }
        if (r.name != w.name) {
            rom.problems.push_back("the tree is not in name order: the console's search does not find \"" + w.name + "\"");
        }
    }
}

void ti99_table_move(SpeechRom& rom, const std::vector<RomMove>& moves) {
    for (const RomWord& w : rom.words) {
        const int32_t p = w.entry + 1 + static_cast<int32_t>(w.name.size());
        for (const RomMove& m : moves)
            if (m.from_address == w.address && m.from_length == w.length) {
                put_host_byte(rom.bytes, p + 5, m.to_address >> 8);
                put_host_byte(rom.bytes, p + 6, m.to_address & 0xFF);
                put_host_byte(rom.bytes, p + 7, m.to_length);
                break;
            }
    }
}

int32_t ti99_table_bytes(const std::vector<std::string>& names) {
    int32_t bytes = 1;
    for (const std::string& n : names) bytes += static_cast<int32_t>(n.size()) + 9;
    return bytes;
}

namespace {

// The middle of each range of the name order is the root of its subtree.
int32_t subtree_root(int32_t lo, int32_t hi) { return lo + (hi - lo) / 2; }

void link_subtree(int32_t lo, int32_t hi, std::vector<int32_t>& left, std::vector<int32_t>& right) {
    // Ranges are [lo, hi); each node's children are the roots of its two halves, or -1.
    struct Range { int32_t lo, hi; };
    std::vector<Range> todo{{lo, hi}};
    while (!todo.empty()) {
        Range r = todo.back();
        todo.pop_back();
        const int32_t m = subtree_root(r.lo, r.hi);
        left[m] = m > r.lo ? subtree_root(r.lo, m) : -1;
        right[m] = m + 1 < r.hi ? subtree_root(m + 1, r.hi) : -1;
        if (m > r.lo) todo.push_back({r.lo, m});
        if (m + 1 < r.hi) todo.push_back({m + 1, r.hi});
    }
}

}  // namespace

void ti99_table_write(std::vector<uint8_t>& image, const std::vector<std::string>& names,
                      const std::vector<RomPlaced>& placed) {
    const int32_t count = static_cast<int32_t>(names.size());
    image[0] = 0x55;  // 0xAA host side
    if (count == 0) return;
    std::vector<int32_t> left(names.size()), right(names.size()), offset(names.size());
    link_subtree(0, count, left, right);
    // The root first, then every other record in name order.
    const int32_t root = subtree_root(0, count);
    int32_t at = 1;
    offset[static_cast<size_t>(root)] = at;
    at += static_cast<int32_t>(names[static_cast<size_t>(root)].size()) + 9;
    for (int32_t i = 0; i < count; i++) {
        if (i == root) continue;
        offset[static_cast<size_t>(i)] = at;
        at += static_cast<int32_t>(names[static_cast<size_t>(i)].size()) + 9;
    }
    for (size_t i = 0; i < names.size(); i++) {
        int32_t p = offset[i];
        put_host_byte(image, p++, static_cast<int>(names[i].size()));
        for (char c : names[i]) put_host_byte(image, p++, static_cast<uint8_t>(c));
        const int32_t l = left[i] < 0 ? 0 : offset[static_cast<size_t>(left[i])];
        const int32_t r = right[i] < 0 ? 0 : offset[static_cast<size_t>(right[i])];
        for (int v : {l >> 8, l & 0xFF, r >> 8, r & 0xFF, 0, placed[i].address >> 8, placed[i].address & 0xFF,
                      placed[i].length})
            put_host_byte(image, p++, v);
    }
}
