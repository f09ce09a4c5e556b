// SPDX-License-Identifier: GPL-3.0-or-later
// Writing one word of an image back.
#include <algorithm>

#include "rom/rom_build.h"
#include "rom/rom_tables.h"

namespace {

// Replaces one word's chain by working on copies: the new chain is prepared, the words are grouped
// into blocks, and the spans around the old data decide whether it fits in place or the data area
// is rebuilt. Either way yields new bytes and a list of moves from old to new addresses. The table
// is rewritten from those moves, and the result is read again as a fresh SpeechRom that replaces
// the caller's only at the very end. A failure on the way therefore leaves the caller's image
// unchanged.
struct Span {
    int32_t begin, end;  // bytes of the image a word's data and lead take
};

// The lead counts as part of the span, so an Acorn name is never overwritten by the word before it
// and travels with its own data.
Span span_of(const RomWord& w) { return {w.address - w.lead, w.address + w.length}; }

// Ends are exclusive, so spans that only touch, such as 10..20 and 20..30, do not overlap.
bool overlaps(Span a, Span b) { return a.begin < b.end && b.begin < a.end; }

// A run of words whose spans overlap (tails shared): it moves as one.
struct Group {
    Span span;
    int32_t gap = 0;  // bytes after it up to the next group, kept with it
    std::vector<size_t> blocks;
};

}  // namespace

bool rom_write_word(SpeechRom& rom, int32_t word, const std::vector<uint8_t>& chain, RomWriteResult* result,
                    std::string* error) {
    if (word < 0 || static_cast<size_t>(word) >= rom.words.size()) {
        *error = "no such word in the image";
        return false;
    }
    const RomWord target = rom.words[static_cast<size_t>(word)];
    std::vector<uint8_t> data;
    if (!rom_chain_prepare(chain, rom.chip, target.name, &data, error)) return false;
    const int32_t length = static_cast<int32_t>(data.size());
    if (rom.layout == RomLayout::ti99 && length > 255) {
        *error = "\"" + target.name + "\" would be " + std::to_string(length) +
                 " bytes long; a TI-99 word holds at most 255 (one length byte)";
        return false;
    }
    const int32_t size = static_cast<int32_t>(rom.bytes.size());
    std::vector<RomBlock> blocks = rom_blocks(rom);
    size_t mine = 0;
    for (size_t b = 0; b < blocks.size(); b++)
        if (blocks[b].address == target.address && blocks[b].length == target.length) mine = b;
    const Span old = span_of(target);
    bool shared_bytes = false;  // another word reads some of the old bytes
    // Starts at the image's end for the case that no word follows. With old data at 100..150 and
    // the next span beginning at 160, room becomes 160 and a chain of up to 60 bytes stays in
    // place.
    int32_t room = size;        // where the next word's span begins
    for (size_t b = 0; b < blocks.size(); b++) {
        if (b == mine) continue;
        const Span s = span_of(rom.words[static_cast<size_t>(blocks[b].words[0])]);
        if (overlaps(s, old)) shared_bytes = true;
        else if (s.begin >= old.end) room = std::min(room, s.begin);
    }
    std::vector<uint8_t> bytes = rom.bytes;
    std::vector<RomMove> moves;
    // Bytes that another word reads rule this out even when the length fits, since overwriting
    // them would change that word as well.
    if (!shared_bytes && target.address + length <= room) {
        std::copy(data.begin(), data.end(), bytes.begin() + target.address);
        if (length < target.length)
            std::fill(bytes.begin() + target.address + length, bytes.begin() + target.address + target.length, 0);
        // The address stays, but the move is still needed: ti99 records store the length.
        moves.push_back({target.address, target.length, target.address, length});
        result->in_place = true;
    } else {
        // A word with no stop code in the image reads up to its end: moved, it would change.
        for (size_t b = 0; b < blocks.size(); b++)
            if (b != mine && rom_chain_end(rom.bytes.data(), size, blocks[b].address, rom.chip) < 0) {
                *error = "\"" + rom.words[static_cast<size_t>(blocks[b].words[0])].name +
                         "\" has no stop code in the image; its words cannot be laid out again around it";
                return false;
            }
        // The other words in address order, overlapping ones together; the new chain takes
        // the old one's place, or goes last when others still read the old bytes.
        std::vector<Group> groups;
        std::vector<size_t> order;
        for (size_t b = 0; b < blocks.size(); b++)
            if (b != mine || !shared_bytes) order.push_back(b);
        auto begin_of = [&](size_t b) { return span_of(rom.words[static_cast<size_t>(blocks[b].words[0])]); };
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return begin_of(a).begin < begin_of(b).begin; });
        for (size_t b : order) {
            const Span s = begin_of(b);
            // Spans at 200..260 and 240..260 become one group, so a shared tail is copied once and
            // both words keep their distance of 40 bytes. The edited block stays in a group of its
            // own, because its bytes are replaced rather than copied.
            if (b != mine && !groups.empty() && groups.back().blocks[0] != mine && s.begin < groups.back().span.end) {
                groups.back().span.end = std::max(groups.back().span.end, s.end);
                groups.back().blocks.push_back(b);
            } else {
                groups.push_back({s, 0, {b}});
            }
        }
        // Must run before the edited word is appended below: that group still carries its old
        // position, which says nothing about the distance to its neighbour.
        for (size_t g = 0; g + 1 < groups.size(); g++)
            groups[g].gap = std::max(0, groups[g + 1].span.begin - groups[g].span.end);
        if (shared_bytes) groups.push_back({{old.begin, old.end}, 0, {mine}});
        // The data area begins where its first word did.
        int32_t start = old.begin;
        for (const Group& g : groups) start = std::min(start, g.span.begin);
        std::vector<uint8_t> area;
        for (const Group& g : groups) {
            const bool edited = g.blocks.size() == 1 && g.blocks[0] == mine;
            const int32_t lead = target.lead;
            const int32_t from = g.span.begin;
            // Where this group will land: `area` holds everything from `start` on, so its size so
            // far is the offset.
            const int32_t to = start + static_cast<int32_t>(area.size());
            if (edited) {
                // The lead is copied from the old place, and the table must point past it: with a
                // lead of 5 and `to` at 1000, the new address is 1005.
                area.insert(area.end(), rom.bytes.begin() + old.begin, rom.bytes.begin() + old.begin + lead);
                area.insert(area.end(), data.begin(), data.end());
                moves.push_back({target.address, target.length, to + lead, length});
            } else {
                area.insert(area.end(), rom.bytes.begin() + from, rom.bytes.begin() + g.span.end);
                // Blocks keep their offset within the group: a group going from 200 to 230 takes a
                // block at 240 to 270.
                for (size_t b : g.blocks)
                    moves.push_back({blocks[b].address, blocks[b].length, blocks[b].address - from + to, blocks[b].length});
            }
            // The old spacing is kept, not used up by a longer chain: if the edited word stays in
            // its place and grows by 10 bytes, each later word moves by 10.
            area.insert(area.end(), static_cast<size_t>(g.gap), 0);
        }
        // Checked before the copy below, which would otherwise run past the end of `bytes`; the
        // sum is 64-bit.
        if (start + static_cast<int64_t>(area.size()) > size) {
            *error = "\"" + target.name + "\" does not fit: the image's words would need " +
                     std::to_string(start + static_cast<int64_t>(area.size()) - size) + " bytes more than its " +
                     std::to_string(size);
            return false;
        }
        // Clearing starts at the first word's span, so the bytes before it stay for rom_table_move
        // to edit.
        std::fill(bytes.begin() + start, bytes.end(), 0);
        std::copy(area.begin(), area.end(), bytes.begin() + start);
        result->in_place = false;
    }
    SpeechRom next = rom;
    next.bytes = std::move(bytes);
    // The moves name old addresses, so they are applied to a copy whose table is still the old
    // one.
    rom_table_move(next, moves);
    SpeechRom read;
    // The bytes are in chip order already, so host view is passed as false and the flag put back
    // afterwards; passing the real flag would reverse them. The layout is handed over rather than
    // recognised again.
    rom_read_as(next.bytes.data(), size, rom.layout, false, rom.chip, &read);
    read.host_view = rom.host_view;
    result->names.clear();
    // The block's indices refer to the old word list, so the names are collected before `rom` is
    // replaced.
    for (int32_t w : blocks[mine].words) result->names.push_back(rom.words[static_cast<size_t>(w)].name);
    rom = std::move(read);
    return true;
}
