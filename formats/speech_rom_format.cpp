// SPDX-License-Identifier: GPL-3.0-or-later
// Speech ROM images (rom/speech_rom.h): each block of data is a chain, named by its first
// name, the other names and keys that speak it as its aliases; its place in the image is
// [values_begin, values_end). A word saved back is written into the image.
#include <algorithm>

#include "formats/format_registry.h"
#include "rom/rom_build.h"

namespace {

const uint8_t* bytes_of(std::string_view content) { return reinterpret_cast<const uint8_t*>(content.data()); }

// A VSM-sized content with no table is an image when it holds two chains or more back to
// back; one chain alone is a raw chain file.
bool looks_like_image(std::string_view content) {
    const int64_t size = static_cast<int64_t>(content.size());
    if (rom_recognised(bytes_of(content), size, false)) return true;
    if (!rom_recognised(bytes_of(content), size, true)) return false;
    SpeechRom rom;
    std::string error;
    return rom_read(bytes_of(content), size, true, ChipId::tms5220, &rom, &error) && rom.words.size() >= 2;
}

TextRead read_image(std::string_view content, ChipId chip) {
    TextRead read;
    SpeechRom rom;
    std::string error;
    if (!rom_read(bytes_of(content), static_cast<int64_t>(content.size()), true, chip, &rom, &error)) {
        read.fail(0, error);
        return read;
    }
    if (rom.words.empty()) {
        read.fail(0, "no chain in it ends at a stop code");
        return read;
    }
    read.ok = true;
    read.tells_chip = rom.chip_known;
    read.chip = rom.chip;
    read.notes = rom.problems;
    for (const RomBlock& b : rom_blocks(rom)) {
        NamedChain c;
        const RomWord& first = rom.words[static_cast<size_t>(b.words[0])];
        c.name = first.name;
        for (int32_t w : b.words) {
            const RomWord& word = rom.words[static_cast<size_t>(w)];
            if (w != b.words[0]) c.aliases.push_back(word.name);
            c.aliases.insert(c.aliases.end(), word.aliases.begin(), word.aliases.end());
        }
        c.bytes.assign(rom.bytes.begin() + b.address, rom.bytes.begin() + b.address + b.length);
        c.source_length = b.length;
        c.values_begin = static_cast<size_t>(b.address);
        c.values_end = static_cast<size_t>(b.address + b.length);
        read.chains.push_back(std::move(c));
    }
    return read;
}

bool write_word_back(std::string_view file, const NamedChain& chain, const std::vector<uint8_t>& bytes,
                     std::string* out, std::string* error) {
    // The image as it was read: the word is the one at the chain's place. A plain image's
    // words follow the chip's layout: the one that finds the word there.
    for (ChipId chip : {ChipId::tms5220, ChipId::tms5100}) {
        SpeechRom rom;
        if (!rom_read(bytes_of(file), static_cast<int64_t>(file.size()), true, chip, &rom, error)) return false;
        for (size_t i = 0; i < rom.words.size(); i++) {
            const RomWord& w = rom.words[i];
            if (static_cast<size_t>(w.address) != chain.values_begin ||
                static_cast<size_t>(w.address + w.length) != chain.values_end)
                continue;
            RomWriteResult result;
            if (!rom_write_word(rom, static_cast<int32_t>(i), bytes, &result, error)) return false;
            std::vector<uint8_t> written = rom_file_bytes(rom);
            out->assign(written.begin(), written.end());
            return true;
        }
        if (rom.chip_known) break;
    }
    *error = "the image no longer holds \"" + chain.name + "\" where it was read";
    return false;
}

}  // namespace

const ChainFormatEntry speech_rom_format = {
    .id = ChainFormat::SpeechRom,
    .name = "rom",
    .alias = "vsm",
    .extensions = ".vsm .rom .phr",
    .title_fr = "Image de ROM de parole",
    .title_en = "Speech ROM image",
    .reading = "speech ROM image",
    .kind = FormatKind::Binary,
    .several = true,
    .rank = 10,
    .suggested = looks_like_image,
    .read = read_image,
    .write_back = write_word_back,
};
