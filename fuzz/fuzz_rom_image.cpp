// SPDX-License-Identifier: GPL-3.0-or-later
// Any content read as a speech ROM image: reading ends, every word lies inside the image,
// and writing the first word back (longer, so the data area may be laid out again) keeps
// every other word's bytes and the image's size and view, or is refused with a reason.
#include <map>
#include <string>
#include <vector>

#include "rom/rom_build.h"
#include "fuzz/fuzz_check.h"

namespace {

// Six voiced frames and the ending: a chain of the 6-bit pitch layout.
const std::vector<uint8_t> NEW_WORD = {0x41, 0x35, 0xd3, 0x23, 0xab, 0x9d, 0x06, 0xcd, 0x4c, 0x8f, 0xac, 0x76, 0x1a,
                                       0x74, 0x33, 0x3d, 0xb2, 0xda, 0x69, 0x30, 0xcc, 0xf4, 0xc8, 0x6a, 0xa7, 0xc1,
                                       0x34, 0xd3, 0x23, 0xab, 0x9d, 0x06, 0xcb, 0x4c, 0x8f, 0xac, 0x76, 0xfa};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SpeechRom rom;
    std::string error;
    if (!rom_read(data, static_cast<int64_t>(size), true, ChipId::tms5220, &rom, &error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    FUZZ_CHECK(rom.bytes.size() == size);
    for (const RomWord& w : rom.words) {
        FUZZ_CHECK(w.address - w.lead >= 0 && w.length >= 0);
        FUZZ_CHECK(static_cast<size_t>(w.address + w.length) <= size);
    }
    if (rom.words.empty() || rom.layout == RomLayout::plain) return 0;
    // The words other than the first, by where their table entry is, before and after.
    std::map<std::string, std::vector<uint8_t>> before;
    const RomWord first = rom.words[0];
    for (const RomWord& w : rom.words)
        if (w.address != first.address || w.length != first.length)
            before[w.name + "@" + std::to_string(w.entry)] = {rom.bytes.begin() + w.address,
                                                             rom.bytes.begin() + w.address + w.length};
    SpeechRom edited = rom;
    RomWriteResult result;
    if (!rom_write_word(edited, 0, NEW_WORD, &result, &error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(edited.bytes == rom.bytes);
        return 0;
    }
    FUZZ_CHECK(edited.bytes.size() == size);
    FUZZ_CHECK(edited.host_view == rom.host_view && edited.layout == rom.layout);
    // A damaged table read again may list fewer words; those it lists kept their bytes.
    for (const RomWord& w : edited.words) {
        auto it = before.find(w.name + "@" + std::to_string(w.entry));
        if (it != before.end())
            FUZZ_CHECK(std::vector<uint8_t>(edited.bytes.begin() + w.address, edited.bytes.begin() + w.address + w.length) ==
                       it->second);
    }
    return 0;
}
