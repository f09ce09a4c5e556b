// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/rom_build.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <map>
#include <set>

#include "rom/rom_tables.h"

// Builds a speech ROM image from named chains and offers small helpers for its size and names.
// rom_build checks the options, has rom_chain_prepare verify each chain against the chip, and
// hands a zero-filled image to the builder of the chosen layout. The builders reserve room for
// their table, let DataArea put the words after it and store the addresses it returns. The
// finished image is then read back, and that reading is what the caller receives. Each step that
// can fail returns false with a reason in `error`, which ends the build.
std::string rom_common_prefix(const std::vector<std::string>& names) {
    if (names.empty()) return {};
    // The candidate runs through the first underscore of the first name: "GAME_ONE" gives "GAME_".
    const size_t bar = names[0].find('_');
    if (bar == std::string::npos) return {};
    const std::string prefix = names[0].substr(0, bar + 1);
    // Each name must go on after the prefix; one equal to it would be left empty once the prefix
    // is taken off.
    for (const std::string& n : names)
        if (n.rfind(prefix, 0) != 0 || n.size() == prefix.size()) return {};
    return prefix;
}

int32_t rom_default_size(RomLayout layout) { return layout == RomLayout::ti99 ? 2 * VSM_BYTES : VSM_BYTES; }

// Reads a decimal byte count, or one in units of 1024 with a final k or K: "16k" gives 16384,
// while "k" and "16kb" are refused. `size` is set only on success.
bool rom_size_from_text(const std::string& text, int32_t* size) {
    // Eight characters at most keep the 64-bit arithmetic far from overflow, even with the factor
    // 1024.
    if (text.empty() || text.size() > 8) return false;
    int64_t value = 0;
    size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++) value = value * 10 + (text[i] - '0');
    if (i == 0) return false;
    if (i + 1 == text.size() && (text[i] == 'k' || text[i] == 'K')) value *= 1024;
    else if (i != text.size()) return false;
    // Zero is named because it would pass as a multiple of VSM_BYTES.
    if (value != VSM_SMALL_BYTES && (value % VSM_BYTES != 0 || value == 0)) return false;
    // Must come before the narrowing to 32 bits: "9999999k" does not fit there.
    if (value > ROM_IMAGE_MAX) return false;
    *size = static_cast<int32_t>(value);
    return true;
}

// Checks that the chain reaches a stop code in this chip's frame layout and gives back the bytes
// to store. It works on a copy and writes `out` last, so `out` may be the chain itself, as
// rom_build passes it.
bool rom_chain_prepare(const std::vector<uint8_t>& chain, ChipId chip, const std::string& name,
                       std::vector<uint8_t>* out, std::string* error) {
    // One byte of 1 bits after the chain: what the chip reads past its last byte.
    std::vector<uint8_t> bytes = chain;
    bytes.push_back(0xFF);
    const int32_t size = static_cast<int32_t>(bytes.size());
    const int32_t end = rom_chain_end(bytes.data(), size, 0, chip);
    const std::string who = "\"" + name + "\"";
    if (end < 0) {
        *error = who + " has no stop code in the " + std::string(chip_name(chip)) +
                 " frame layout; is it a chain for another chip, or cut short?";
        return false;
    }
    // size - 1 is the length without the added byte. Up to two bytes after the stop code pass: for
    // a chain of 100 bytes an end at 98 is accepted, one at 97 refused as a likely misreading.
    if (size - 1 - end > 2) {
        *error = who + " does not read as a " + std::string(chip_name(chip)) + " chain: its stop code comes " +
                 std::to_string(size - 1 - end) + " bytes before its end (a chain for another chip?)";
        return false;
    }
    // Keeps the chain's own length, trailing bytes included, and the added byte only when the stop
    // code runs into it: with 100 bytes, an end at 99 keeps 100 and an end at 101 keeps 101.
    bytes.resize(static_cast<size_t>(std::max<int32_t>(end, size - 1)));
    *out = std::move(bytes);
    return true;
}

namespace {

bool ti99_name_char(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == ' ';
}

// Lays the data out from `at`: each word's lead (acorn: its name), its bytes and `spare`
// zero bytes; with `share`, data equal to a word's already stored, or to the end of one,
// is not stored again.
class DataArea {
  public:
    // Holds the image by reference, so the image must outlive it. `at` is the first byte after the
    // table.
    DataArea(std::vector<uint8_t>& image, int32_t at, bool share, int spare)
        : m_image(image), m_at(at), m_share(share), m_spare(spare) {}
    // Returns in `placed` the address of the data itself, not of its lead. On failure nothing of
    // this word is written.
    bool place(const std::vector<uint8_t>& lead, const std::vector<uint8_t>& data, const std::string& name,
               RomPlaced* placed, std::string* error) {
        const int32_t length = static_cast<int32_t>(data.size());
        // A match at the end suffices, as a chain started there runs to the same stop code: 3
        // bytes equal to the tail of 5 stored at 100 get address 102. A longer word that comes
        // after its own tail is stored in full.
        if (m_share) {
            for (const auto& [address, stored] : m_stored)
                if (stored.size() >= data.size() &&
                    std::equal(data.begin(), data.end(), stored.end() - static_cast<std::ptrdiff_t>(data.size()))) {
                    *placed = {address + static_cast<int32_t>(stored.size()) - length, length};
                    return true;
                }
        }
        // The spare bytes count too, so the last word also needs room for them. The sum is 64-bit
        // so that it cannot wrap.
        const int64_t need = int64_t(lead.size()) + length + m_spare;
        if (m_at + need > static_cast<int64_t>(m_image.size())) {
            *error = "\"" + name + "\" does not fit: the words need " + std::to_string(m_at + need - int64_t(m_image.size())) +
                     " bytes more than the " + std::to_string(m_image.size()) + " of the image";
            return false;
        }
        std::copy(lead.begin(), lead.end(), m_image.begin() + m_at);
        m_at += static_cast<int32_t>(lead.size());
        std::copy(data.begin(), data.end(), m_image.begin() + m_at);
        *placed = {m_at, length};
        if (m_share) m_stored.emplace_back(m_at, data);
        // Spare bytes are skipped, not written; they are zero because rom_build fills the image
        // with zeros.
        m_at += length + m_spare;
        return true;
    }

  private:
    std::vector<uint8_t>& m_image;
    int32_t m_at;
    bool m_share;
    int m_spare;
    std::vector<std::pair<int32_t, std::vector<uint8_t>>> m_stored;
};

// Takes the words by value because it renames and sorts them.
bool build_ti99(std::vector<RomSource> words, std::vector<uint8_t>& image, std::string* error) {
    for (RomSource& w : words) {
        std::replace(w.name.begin(), w.name.end(), '_', ' ');
        if (w.name.empty() || w.name.size() > 255 ||
            !std::all_of(w.name.begin(), w.name.end(), ti99_name_char)) {
            *error = "\"" + w.name + "\": a TI-99 name is 1 to 255 characters among A-Z, 0-9, + - . and space";
            return false;
        }
        if (w.bytes.size() > 255) {
            *error = "\"" + w.name + "\" is " + std::to_string(w.bytes.size()) +
                     " bytes long; a TI-99 word holds at most 255 (one length byte)";
            return false;
        }
    }
    // Sorting brings equal names together for the check below, and `names` and `placed` then share
    // this order.
    std::sort(words.begin(), words.end(), [](const RomSource& a, const RomSource& b) { return a.name < b.name; });
    std::vector<std::string> names;
    for (const RomSource& w : words) {
        // rom_build has already refused equal names, but "A_B" and "A B" become the same only
        // after the underscores are replaced.
        if (!names.empty() && names.back() == w.name) {
            *error = "the name \"" + w.name + "\" is given twice";
            return false;
        }
        names.push_back(w.name);
    }
    // The table's size depends on the names alone, so it is known before any data is placed; the
    // table is written last, once the addresses exist.
    const int32_t table = ti99_table_bytes(names);
    if (table > static_cast<int32_t>(image.size())) {
        *error = "the names alone need " + std::to_string(table) + " bytes, more than the image holds";
        return false;
    }
    DataArea data(image, table, true, 0);
    std::vector<RomPlaced> placed(words.size());
    for (size_t i = 0; i < words.size(); i++)
        if (!data.place({}, words[i].bytes, words[i].name, &placed[i], error)) return false;
    ti99_table_write(image, names, placed);
    return true;
}

bool build_acorn(const std::vector<RomSource>& words, std::vector<uint8_t>& image, std::string* error) {
    for (const RomSource& w : words)
        if (w.name.empty() || !std::all_of(w.name.begin(), w.name.end(), [](char c) { return c >= 0x20 && c <= 0x7E; })) {
            *error = "\"" + w.name + "\": an Acorn name is one or more printable ASCII characters";
            return false;
        }
    // The table's entry count is a 16-bit field that covers the 95 ASCII keys as well as the
    // words.
    if (words.size() > 65535 - 95) {
        *error = "too many words for an Acorn table";
        return false;
    }
    // A 64-byte header, two bytes per pointer and the closing 0xFF: ten words need 64 + 210 + 1 =
    // 275 bytes.
    const int32_t table = 64 + 2 * (95 + static_cast<int32_t>(words.size())) + 1;
    if (table > static_cast<int32_t>(image.size())) {
        *error = "the table alone needs " + std::to_string(table) + " bytes, more than the image holds";
        return false;
    }
    // No sharing here: each word's name must lie just before its own data, where acorn_table_read
    // looks for it.
    DataArea data(image, table, false, 0);
    std::vector<int32_t> addresses;
    for (const RomSource& w : words) {
        RomPlaced p;
        if (!data.place(acorn_name_bytes(w.name), w.bytes, w.name, &p, error)) return false;
        addresses.push_back(p.address);
    }
    std::vector<int32_t> keys;
    // Each printable code gets a pointer. The three searches go from the strongest claim to the
    // weakest: an alias for the key, a name that is this very character, then the same letter in
    // the other case. Once one has set `pick`, the later ones do not run.
    for (int code = 32; code <= 126; code++) {
        const std::string key = acorn_alias(code), one(1, static_cast<char>(code));
        size_t pick = words.size();
        for (size_t i = 0; i < words.size() && pick == words.size(); i++)
            if (std::find(words[i].aliases.begin(), words[i].aliases.end(), key) != words[i].aliases.end()) pick = i;
        for (size_t i = 0; i < words.size() && pick == words.size(); i++)
            if (words[i].name == one) pick = i;
        for (size_t i = 0; i < words.size() && pick == words.size(); i++)
            if (words[i].name.size() == 1 && std::toupper(words[i].name[0]) == std::toupper(code)) pick = i;
        // A key that no word claims points to the first word, which exists because rom_build
        // refuses an empty list.
        keys.push_back(addresses[pick == words.size() ? 0 : pick]);
    }
    acorn_table_write(image, keys, addresses);
    return true;
}

// Lays words out in the given order, with or without a pointer table. Data is shared only with a
// table: without one, words are found by scanning back to back, and a shared one would not show up
// by itself.
bool build_listed(const std::vector<RomSource>& words, bool indexed, std::vector<uint8_t>& image,
                  std::string* error) {
    if (indexed && words.size() > 255) {
        *error = std::to_string(words.size()) + " words: an indexed table holds at most 255";
        return false;
    }
    const int32_t table = indexed ? 2 + 2 * static_cast<int32_t>(words.size()) : 0;
    // Each word with one spare byte after it, as TI's catalogue images have.
    DataArea data(image, table, indexed, 1);
    // A table larger than the image is caught here too: the first word would start beyond the end,
    // and `place` refuses it before a pointer is written.
    for (size_t i = 0; i < words.size(); i++) {
        RomPlaced p;
        if (!data.place({}, words[i].bytes, words[i].name, &p, error)) return false;
        if (indexed) {
            // Word i, counted from 0, has its little-endian pointer at 2(i + 1), after the two
            // header bytes.
            image[2 * (i + 1)] = static_cast<uint8_t>(p.address & 0xFF);
            image[2 * (i + 1) + 1] = static_cast<uint8_t>(p.address >> 8);
        }
    }
    // Byte 0 must be 0x00 for the table to be recognised, and the zero fill has already made it
    // so.
    if (indexed) image[1] = static_cast<uint8_t>(words.size());
    return true;
}

}  // namespace

bool rom_build(const std::vector<RomSource>& words, const RomBuildOptions& options, SpeechRom* rom,
               std::vector<uint8_t>* file, std::string* error) {
    const int32_t size = options.size == 0 ? rom_default_size(options.layout) : options.size;
    if ((options.layout == RomLayout::acorn || options.layout == RomLayout::indexed) && size > VSM_BYTES) {
        *error = std::string("an ") + rom_layout_name(options.layout) +
                 " table addresses one VSM: the image is at most 16k";
        return false;
    }
    if (words.empty() || (options.layout == RomLayout::indexed && words.empty())) {
        *error = "no words to put in the image";
        return false;
    }
    // A table layout settles the chip; without a table the caller has to name it.
    const ChipId chip = options.layout == RomLayout::plain ? options.chip : rom_layout_chip(options.layout);
    if (!chip_valid(chip)) {
        *error = "an image without a word table needs the chip its chains are laid out for";
        return false;
    }
    std::vector<RomSource> ready = words;
    std::set<std::string> names;
    for (RomSource& w : ready) {
        // Names may repeat in a plain image, which stores none.
        if (options.layout != RomLayout::plain && !names.insert(w.name).second) {
            *error = "the name \"" + w.name + "\" is given twice";
            return false;
        }
        if (!rom_chain_prepare(w.bytes, chip, w.name, &w.bytes, error)) return false;
    }
    // The builders rely on the zeros for header bytes, spare bytes and the unused end.
    std::vector<uint8_t> image(static_cast<size_t>(size), 0x00);
    bool built = false;
    switch (options.layout) {
    case RomLayout::ti99: built = build_ti99(ready, image, error); break;
    case RomLayout::acorn: built = build_acorn(ready, image, error); break;
    case RomLayout::indexed: built = build_listed(ready, true, image, error); break;
    case RomLayout::plain: built = build_listed(ready, false, image, error); break;
    }
    if (!built) return false;
    SpeechRom read;
    // Reading the image back makes `rom` describe the words as the reader finds them, and an image
    // it refuses fails the build.
    if (!rom_read(image.data(), size, options.layout == RomLayout::plain, chip, &read, error)) return false;
    // Set before the file bytes are made from `read`, which must in turn happen before `read` is
    // moved away.
    read.host_view = options.host_view;
    *file = rom_file_bytes(read);
    *rom = std::move(read);
    return true;
}
