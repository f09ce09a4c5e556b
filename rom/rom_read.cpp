// SPDX-License-Identifier: GPL-3.0-or-later
#include <algorithm>
#include <map>

#include "chain/bit_io.h"
#include "rom/rom_tables.h"
#include "rom/speech_rom.h"

// Turns the raw bytes of an image file into a SpeechRom, and such a value back into file bytes.
// Reading goes from a test of size and table marks, tried in chip order and then bit-reversed, to
// a reset SpeechRom that the layout's own table reader fills, and ends by linking words that share
// data. The chain and block helpers work on bytes or words already in chip order, so only the way
// in and the way out deal with host view.
const char* rom_layout_name(RomLayout layout) {
    switch (layout) {
    case RomLayout::ti99: return "ti99";
    case RomLayout::acorn: return "acorn";
    case RomLayout::indexed: return "indexed";
    case RomLayout::plain: break;
    }
    return "plain";
}

// Compares with the strings of rom_layout_name, so both directions agree; the match is exact, and
// `layout` is left alone when none fits. A new layout must also join the list in the loop.
bool rom_layout_from_name(std::string_view name, RomLayout* layout) {
    for (RomLayout l : {RomLayout::ti99, RomLayout::acorn, RomLayout::indexed, RomLayout::plain})
        if (name == rom_layout_name(l)) {
            *layout = l;
            return true;
        }
    return false;
}

ChipId rom_layout_chip(RomLayout layout) {
    switch (layout) {
    case RomLayout::ti99: return ChipId::tms5200;
    case RomLayout::acorn:
    case RomLayout::indexed: return ChipId::tms5220;
    case RomLayout::plain: break;
    }
    return ChipId{};
}

int32_t rom_chain_end(const uint8_t* bytes, int32_t size, int32_t address, ChipId chip, int32_t* frames) {
    if (address < 0 || address >= size) return -1;
    BitReader bits(bytes + address, size - address);
    for (int32_t n = 0; n < 65536; n++) {
        LpcFrame f = bits.read_frame(chip);
        if (f.energy == STOP_ENERGY) {
            // bit() stands just after the stop code, so the byte holding its last bit is (bit - 1)
            // / 8. From address 100 with 20 bits read, that is 19 / 8 = 2, and the end is 103.
            const int64_t end = address + (bits.bit() - 1) / 8 + 1;
            // A stop code whose last bits would lie past the image does not count as one.
            if (end > size) return -1;
            if (frames) *frames = n;
            return static_cast<int32_t>(end);
        }
        if (bits.bit() > int64_t(size - address) * 8) return -1;
    }
    return -1;
}

std::vector<RomBlock> rom_blocks(const SpeechRom& rom) {
    std::vector<RomBlock> blocks;
    std::map<std::pair<int32_t, int32_t>, size_t> index;
    for (size_t i = 0; i < rom.words.size(); i++) {
        const RomWord& w = rom.words[i];
        // A fresh key gets the index its block is about to have, which is why the map is filled
        // before the push below.
        auto [it, fresh] = index.try_emplace({w.address, w.length}, blocks.size());
        if (fresh) blocks.push_back({w.address, w.length, {}});
        blocks[it->second].words.push_back(static_cast<int32_t>(i));
    }
    return blocks;
}

// The larger of the two ends, so an image whose table gave no words still counts its table.
int32_t rom_bytes_used(const SpeechRom& rom) { return std::max(rom.table_end, rom.data_end); }

// `block` is an index into rom.words, not into the result of rom_blocks: if words 0 and 1 share
// data and word 2 does not, the values are 0, 0, 2. data_end only grows here, so it must start
// from a reset value.
void rom_link_blocks(SpeechRom& rom) {
    std::map<std::pair<int32_t, int32_t>, int32_t> first;
    for (size_t i = 0; i < rom.words.size(); i++) {
        RomWord& w = rom.words[i];
        w.block = first.try_emplace({w.address, w.length}, static_cast<int32_t>(i)).first->second;
        rom.data_end = std::max(rom.data_end, w.address + w.length);
    }
}

std::vector<uint8_t> rom_file_bytes(const SpeechRom& rom) {
    std::vector<uint8_t> out = rom.bytes;
    // Bit reversal undoes itself, so the same pass that brought a host view file into chip order
    // restores it.
    if (rom.host_view)
        for (uint8_t& b : out) b = byte_bit_reversed(b);
    return out;
}

namespace {

// The image in chip order, taking `host_view` files back.
std::vector<uint8_t> chip_order(const uint8_t* content, int64_t size, bool host_view) {
    std::vector<uint8_t> bytes(content, content + size);
    if (host_view)
        for (uint8_t& b : bytes) b = byte_bit_reversed(b);
    return bytes;
}

// Writes `layout` and `host_view` only on success. The first match wins, chip order before host
// view, and the order of the tests matters: an Acorn start of 0x00 0xFF could also pass for an
// indexed table of 255 words.
bool recognise(const uint8_t* content, int64_t size, bool plain_too, RomLayout* layout, bool* host_view) {
    if (size < 4 || size > ROM_IMAGE_MAX) return false;
    const int32_t n = static_cast<int32_t>(size);
    for (bool host : {false, true}) {
        std::vector<uint8_t> bytes = chip_order(content, size, host);
        if (ti99_table_recognised(bytes.data(), n)) *layout = RomLayout::ti99;
        else if (acorn_table_recognised(bytes.data(), n)) *layout = RomLayout::acorn;
        else if (indexed_table_recognised(bytes.data(), n)) *layout = RomLayout::indexed;
        else continue;
        *host_view = host;
        return true;
    }
    // With no table to go by, size alone decides: 4096, 16384, 32768, 49152 or 65536 bytes.
    // Nothing shows the bit order either, so chip order is taken.
    if (!plain_too || (size != VSM_SMALL_BYTES && size % VSM_BYTES != 0)) return false;
    *layout = RomLayout::plain;
    *host_view = false;
    return true;
}

}  // namespace

bool rom_recognised(const uint8_t* content, int64_t size, bool plain_too) {
    RomLayout layout;
    bool host;
    return recognise(content, size, plain_too, &layout, &host);
}

// `content` must not point into rom->bytes, as `rom` is reset before the bytes are copied. Bytes,
// layout and chip are set before the table reader runs, since `rom` is all it is given.
void rom_read_as(const uint8_t* content, int64_t size, RomLayout layout, bool host_view, ChipId chip, SpeechRom* rom) {
    *rom = SpeechRom{};
    rom->bytes = chip_order(content, size, host_view);
    rom->layout = layout;
    rom->host_view = host_view;
    rom->chip = chip;
    rom->chip_known = layout != RomLayout::plain;
    switch (layout) {
    case RomLayout::ti99: ti99_table_read(*rom); break;
    case RomLayout::acorn: acorn_table_read(*rom); break;
    case RomLayout::indexed: indexed_table_read(*rom); break;
    case RomLayout::plain: plain_words_read(*rom); break;
    }
    // Acorn and indexed pointers are bank-local: a stack's later VSMs have tables of their own.
    if ((layout == RomLayout::acorn || layout == RomLayout::indexed) && size > VSM_BYTES)
        rom->problems.push_back("the image holds " + std::to_string(size) +
                                " bytes; only the table of its first VSM (16384 bytes) is read");
    // Has to come after the table reader, because it works from the words' addresses and lengths.
    rom_link_blocks(*rom);
}

bool rom_read(const uint8_t* content, int64_t size, bool plain_too, ChipId plain_chip, SpeechRom* rom,
              std::string* error) {
    RomLayout layout;
    bool host = false;
    if (!recognise(content, size, plain_too, &layout, &host)) {
        *error = size > ROM_IMAGE_MAX ? "larger than the 65536 bytes a speech ROM table addresses"
                 : plain_too          ? "not a speech ROM image: no word table, and not the size of a VSM"
                                      : "not a speech ROM image with a word table";
        return false;
    }
    if (layout == RomLayout::plain && !chip_valid(plain_chip)) {
        *error = "an image without a word table does not tell its chip, and none was given";
        return false;
    }
    // `rom` is first touched here, so a refused image leaves it as it was. `plain_chip` counts
    // only for plain images.
    rom_read_as(content, size, layout, host, layout == RomLayout::plain ? plain_chip : rom_layout_chip(layout), rom);
    return true;
}
