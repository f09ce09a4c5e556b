// SPDX-License-Identifier: GPL-3.0-or-later
// The two real images of the shared folder, and the TI-99 words as chain files.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "hardware/chip_voice.h"
#include "tests/rom/rom_test_util.h"

namespace fs = std::filesystem;

namespace {

// Checks reading and building against real ROM images and real chain files, and skips a test when
// the data it starts from is absent. The reading tests compare counts, addresses, names and keys
// with fixed values. The building tests go the other way: they take words from the chain files or
// from an image just read, pass them to rom_build, and compare the new image with its source.
// console_find searches a ti99 image without help from the reader, so a table that only rom_read
// could follow would be noticed.
const char* TI99 = "roms/ti99_cd2325a_cd2326a.bin";
const char* ACORN = "roms/acorn_phrom_a_cm62024.bin";

// The 360 chain files, named as the image names them ("spt_TEXAS_INSTRUMENTS.lpc" is
// "TEXAS INSTRUMENTS").
std::map<std::string, std::vector<uint8_t>> ti99_files() {
    std::map<std::string, std::vector<uint8_t>> files;
    // An unset variable or a missing folder gives an empty map and no failure, which lets the
    // caller decide whether to skip.
    const char* root = std::getenv("BRANTHOLM_REALDATA");
    if (!root || !fs::is_directory(fs::path(root) / "ti99")) return files;
    for (const auto& entry : fs::directory_iterator(fs::path(root) / "ti99")) {
        // The four characters of spt_ go first, so that its underscore does not become a space.
        // substr throws on a name shorter than that, so the folder may hold only files named this
        // way.
        std::string name = entry.path().stem().string().substr(4);
        std::replace(name.begin(), name.end(), '_', ' ');
        files[name] = real_file("ti99/" + entry.path().filename().string());
    }
    return files;
}

// The console's search: from the record at 1, by the host-side bytes.
int32_t console_find(const std::vector<uint8_t>& chip_order, const std::string& name) {
    std::vector<uint8_t> h(chip_order.size());
    for (size_t i = 0; i < h.size(); i++) h[i] = byte_bit_reversed(chip_order[i]);
    int32_t at = 1;
    // A pointer of 0 means there is no child and ends the search. The cap of 64 steps ends it when
    // damaged pointers form a loop; a balanced tree of 360 names needs only 9 levels, since 2^9 -
    // 1 is 511.
    for (int steps = 0; at != 0 && steps < 64; steps++) {
        const int n = h[static_cast<size_t>(at)];
        const std::string here(h.begin() + at + 1, h.begin() + at + 1 + n);
        if (here == name) return at;
        // The left pointer follows the name and the right one comes two bytes later, both high
        // byte first. For the one-letter record at 1, n is 1, so the left pointer is at 3 and the
        // right at 5.
        const int32_t p = at + 1 + n + (name < here ? 0 : 2);
        at = h[static_cast<size_t>(p)] << 8 | h[static_cast<size_t>(p) + 1];
    }
    return -1;
}

}  // namespace

TEST(RomRealData, Ti99RecordsAreTheChainFiles) {
    std::vector<uint8_t> file = real_file(TI99);
    if (file.empty()) GTEST_SKIP() << "no real images here";
    SpeechRom rom;
    ASSERT_TRUE(read_image(file, &rom));
    EXPECT_EQ(rom.layout, RomLayout::ti99);
    EXPECT_EQ(rom.chip, ChipId::tms5200);
    EXPECT_FALSE(rom.host_view);
    // The message is evaluated only when the check fails, so problems[0] is not touched while the
    // list is empty.
    EXPECT_TRUE(rom.problems.empty()) << rom.problems[0];
    ASSERT_EQ(rom.words.size(), 373u);
    // 373 words on 339 blocks: sharing saves 34 blocks. 1, ONE and WON below are one such group.
    EXPECT_EQ(rom_blocks(rom).size(), 339u);
    EXPECT_EQ(rom.table_end, 0x13C3);
    EXPECT_EQ(rom.data_end, 0x7ED4);  // the last word's last byte is at 0x7ED3
    std::map<std::string, std::vector<uint8_t>> files = ti99_files();
    ASSERT_EQ(files.size(), 360u);
    int matched = 0;
    std::map<std::string, const RomWord*> by_name;
    for (const RomWord& w : rom.words) {
        by_name[w.name] = &w;
        auto f = files.find(w.name);
        // The image has 13 words more than there are chain files, and those are passed over. The
        // count after the loop makes sure that no file was left without its word.
        if (f == files.end()) continue;
        EXPECT_EQ(rom_word_bytes(rom, w), f->second) << w.name;
        matched++;
    }
    EXPECT_EQ(matched, 360);
    EXPECT_EQ(by_name["HELLO"]->address, 0x351A);
    EXPECT_EQ(by_name["HELLO"]->length, 87);
    EXPECT_EQ(by_name["MORE"]->address, 0x4642);
    EXPECT_EQ(by_name["MORE"]->entry, 1);
    const int32_t one = by_name["1"]->block;
    EXPECT_EQ(by_name["ONE"]->block, one);
    EXPECT_EQ(by_name["WON"]->block, one);
    EXPECT_NE(by_name["2"]->block, one);

    // The host view reads as the same words.
    std::vector<uint8_t> host = file;
    for (uint8_t& b : host) b = byte_bit_reversed(b);
    SpeechRom again;
    ASSERT_TRUE(read_image(host, &again));
    EXPECT_TRUE(again.host_view);
    EXPECT_EQ(again.bytes, rom.bytes);
    EXPECT_EQ(rom_file_bytes(again), host);
    EXPECT_EQ(again.words.size(), 373u);
}

TEST(RomRealData, AcornWordsNamesAndKeys) {
    std::vector<uint8_t> file = real_file(ACORN);
    if (file.empty()) GTEST_SKIP() << "no real images here";
    SpeechRom rom;
    ASSERT_TRUE(read_image(file, &rom));
    EXPECT_EQ(rom.layout, RomLayout::acorn);
    EXPECT_EQ(rom.chip, ChipId::tms5220);
    EXPECT_TRUE(rom.problems.empty()) << rom.problems[0];
    ASSERT_EQ(rom.words.size(), 165u);
    EXPECT_EQ(rom.data_end, 0x4000);
    size_t aliases = 0;
    std::map<std::string, const RomWord*> by_name;
    for (const RomWord& w : rom.words) {
        aliases += w.aliases.size();
        by_name[w.name] = &w;
    }
    EXPECT_EQ(aliases, 95u);
    // The map would be smaller than the word list if two words had the same name.
    EXPECT_EQ(by_name.size(), 165u);
    struct Case { const char* name; int32_t address; int32_t entry; std::vector<std::string> aliases; };
    // An entry of -1 or an empty alias list means that the field is not compared. Word entries
    // start at 127, after the keys, so the last of the 165 words is at 127 + 164 = 291.
    for (const Case& c : std::vector<Case>{{"A", 0x0B5D, -1, {"'A'"}},
                                           {"Z", 0x3F9B, 291, {"'Z'"}},
                                           {"(0.125)", 0x0250, 127, {"' '"}},
                                           {"-TEEN", 0x0384, -1, {}}}) {
        ASSERT_TRUE(by_name.count(c.name)) << c.name;
        const RomWord& w = *by_name[c.name];
        EXPECT_EQ(w.address, c.address) << c.name;
        if (c.entry > 0) { EXPECT_EQ(w.entry, c.entry) << c.name; }
        if (!c.aliases.empty()) { EXPECT_EQ(w.aliases, c.aliases) << c.name; }
    }
}

TEST(RomRealData, Ti99BuiltFromTheChainFilesListsThemBackAndTheConsoleFindsEveryName) {
    std::map<std::string, std::vector<uint8_t>> files = ti99_files();
    if (files.empty()) GTEST_SKIP() << "no real chains here";
    std::vector<RomSource> words;
    // Given out of order: the image is in name order whatever the order of the words.
    for (auto it = files.rbegin(); it != files.rend(); ++it) words.push_back({it->first, it->second, {}});
    RomBuildOptions options;
    options.layout = RomLayout::ti99;
    SpeechRom rom;
    std::vector<uint8_t> file, twice;
    std::string error;
    ASSERT_TRUE(rom_build(words, options, &rom, &file, &error)) << error;
    ASSERT_EQ(file.size(), 32768u);
    EXPECT_TRUE(rom.problems.empty());
    ASSERT_EQ(rom.words.size(), 360u);
    for (const RomWord& w : rom.words) {
        EXPECT_EQ(rom_word_bytes(rom, w), files[w.name]) << w.name;
        // The search must end on the very record the builder reports, so this checks the order of
        // the names and the child pointers together.
        EXPECT_EQ(console_find(rom.bytes, w.name), w.entry) << w.name;
    }
    EXPECT_TRUE(std::is_sorted(rom.words.begin(), rom.words.end(),
                               [](const RomWord& a, const RomWord& b) { return a.name < b.name; }));
    EXPECT_EQ(console_find(rom.bytes, "NOT A WORD"), -1);
    SpeechRom again;
    ASSERT_TRUE(rom_build(words, options, &again, &twice, &error));
    EXPECT_EQ(twice, file);
    // Host view: the same image with every byte reversed.
    options.host_view = true;
    ASSERT_TRUE(rom_build(words, options, &again, &twice, &error));
    ASSERT_EQ(twice.size(), file.size());
    for (size_t i = 0; i < file.size(); i++) ASSERT_EQ(twice[i], byte_bit_reversed(file[i])) << i;
    // The first byte is 0x55 in chip order; 01010101 reversed is 10101010.
    EXPECT_EQ(twice[0], 0xAA);
}

TEST(RomRealData, Ti99RebuiltFromItsOwnWordsStoresSharedDataOnce) {
    std::vector<uint8_t> file = real_file(TI99);
    if (file.empty()) GTEST_SKIP() << "no real images here";
    SpeechRom rom, built;
    ASSERT_TRUE(read_image(file, &rom));
    std::vector<RomSource> words;
    // Words that shared data are handed over as separate copies, so the builder has to find the 34
    // repeats again to reach the same block count. The layout is left at its default.
    for (const RomWord& w : rom.words) words.push_back({w.name, rom_word_bytes(rom, w), {}});
    RomBuildOptions options;
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(rom_build(words, options, &built, &out, &error)) << error;
    ASSERT_EQ(built.words.size(), 373u);
    EXPECT_EQ(rom_blocks(built).size(), 339u);
    // The same names, records and data as the console's pair: byte for byte.
    EXPECT_EQ(built.table_end, rom.table_end);
    EXPECT_EQ(built.data_end, rom.data_end);
    for (size_t i = 0; i < rom.words.size(); i++) {
        EXPECT_EQ(built.words[i].name, rom.words[i].name);
        EXPECT_EQ(rom_word_bytes(built, built.words[i]), rom_word_bytes(rom, rom.words[i]));
    }
}

TEST(RomRealData, AcornBuiltFromPhromAPlaysEachWordAsItsSource) {
    std::vector<uint8_t> file = real_file(ACORN);
    if (file.empty()) GTEST_SKIP() << "no real images here";
    SpeechRom rom, built;
    ASSERT_TRUE(read_image(file, &rom));
    std::vector<RomSource> words;
    // The aliases go along with the words; without them the keys would be dealt out by the
    // builder's own rules and could differ from the source.
    for (const RomWord& w : rom.words) words.push_back({w.name, rom_word_bytes(rom, w), w.aliases});
    RomBuildOptions options;
    options.layout = RomLayout::acorn;
    std::vector<uint8_t> out;
    std::string error;
    ASSERT_TRUE(rom_build(words, options, &built, &out, &error)) << error;
    ASSERT_EQ(built.words.size(), 165u);
    EXPECT_TRUE(built.problems.empty());
    for (size_t i = 0; i < words.size(); i++) {
        const RomWord& w = built.words[i];
        EXPECT_EQ(w.name, words[i].name);
        EXPECT_EQ(w.aliases, words[i].aliases) << w.name;
        // Played from the image as the chip reads it: up to the end of the image.
        ModelRender from_image = chip_render(ChipId::tms5220, built.bytes.data() + w.address,
                                             static_cast<int64_t>(built.bytes.size()) - w.address, 2);
        ModelRender source = chip_render(ChipId::tms5220, words[i].bytes.data(),
                                         static_cast<int64_t>(words[i].bytes.size()), 2);
        // Two empty renders would compare equal, so the source must have produced sound for the
        // next check to mean anything.
        ASSERT_FALSE(source.samples.empty());
        EXPECT_EQ(from_image.samples, source.samples) << w.name;
    }
    // Byte for byte Acorn's own image, but for the strings of its header (bytes 2-55).
    ASSERT_EQ(out.size(), file.size());
    // The sizes are asserted first because std::equal takes no end for the second range and would
    // read past a shorter file.
    EXPECT_TRUE(std::equal(out.begin() + 56, out.end(), file.begin() + 56));
}
