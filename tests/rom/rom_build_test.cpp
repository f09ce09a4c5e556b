// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "tests/rom/rom_test_util.h"

namespace {

// Builds small ROM images with rom_build and checks them, either by reading them back or by
// looking at the SpeechRom that comes with the file. build() fills the options, calls rom_build
// once and returns the flag, message, image and bytes together in a Built, so a test can inspect
// the outputs after a refusal as well as after a success. The chains come from test_chain, so no
// data files are needed. The last tests cover sizes given as text, the completion of a stop code
// and the prefix of chain file names.
struct Built {
    SpeechRom rom;
    std::vector<uint8_t> file;
    std::string error;
    bool ok = false;
};

// A size of 0 leaves the choice to the layout: the first test gets 32768 bytes for ti99 that way
// and 16384 for the others. The default chip matters to plain, which is refused without one; ti99
// still speaks tms5200 when tms5220 is passed here.
Built build(const std::vector<RomSource>& words, RomLayout layout, int32_t size = 0, ChipId chip = ChipId::tms5220) {
    Built b;
    RomBuildOptions options;
    options.layout = layout;
    options.size = size;
    options.chip = chip;
    b.ok = rom_build(words, options, &b.rom, &b.file, &b.error);
    return b;
}

}  // namespace

TEST(RomBuild, EachLayoutReadsBackItsWordsInTheChipItSpeaks) {
    struct Case { RomLayout layout; ChipId chip; int32_t size; };
    for (const Case& c : std::vector<Case>{{RomLayout::ti99, ChipId::tms5200, 32768},
                                           {RomLayout::acorn, ChipId::tms5220, 16384},
                                           {RomLayout::indexed, ChipId::tms5220, 16384},
                                           {RomLayout::plain, ChipId::cd2801, 16384}}) {
        SCOPED_TRACE(rom_layout_name(c.layout));
        std::vector<RomSource> words = {{"HELLO", test_chain(9, 1, c.chip), {}},
                                        {"WORLD", test_chain(14, 5, c.chip), {}},
                                        {"A", test_chain(3, 9, c.chip), {}}};
        Built b = build(words, c.layout, 0, c.chip);
        ASSERT_TRUE(b.ok) << b.error;
        EXPECT_EQ(b.file.size(), static_cast<size_t>(c.size));
        SpeechRom back;
        ASSERT_TRUE(read_image(b.file, &back, c.layout == RomLayout::plain, c.chip));
        EXPECT_EQ(back.layout, c.layout);
        EXPECT_EQ(back.chip, c.chip);
        ASSERT_EQ(back.words.size(), 3u);
        // Words are looked up by their bytes, not by position or name: a layout may store them in
        // another order, and indexed and plain images do not keep the names given.
        for (const RomSource& w : words) {
            auto it = std::find_if(back.words.begin(), back.words.end(), [&](const RomWord& r) {
                return rom_word_bytes(back, r) == w.bytes;
            });
            ASSERT_NE(it, back.words.end()) << w.name;
            if (c.layout == RomLayout::ti99 || c.layout == RomLayout::acorn) { EXPECT_EQ(it->name, w.name); }
            if (c.layout == RomLayout::plain) {
                char name[32];
                std::snprintf(name, sizeof name, "mot à 0x%04X", static_cast<unsigned>(it->address));
                EXPECT_EQ(it->name, name);
            }
        }
    }
}

// Each case must fail for its own reason, so the message is searched for a fragment of it; a bare
// failure could come from some other rule.
TEST(RomBuild, RefusalsSayWhyAndGiveNothing) {
    const std::vector<uint8_t> good = test_chain(5, 2, ChipId::tms5200);
    std::vector<uint8_t> long_chain = test_chain(60, 2, ChipId::tms5200);
    std::vector<uint8_t> cut = good;
    cut.resize(cut.size() - 3);
    const std::vector<uint8_t> five_bit = test_chain(30, 4, ChipId::cd2801, 31);
    struct Case { const char* what; std::vector<RomSource> words; RomLayout layout; int32_t size; const char* says; };
    std::vector<Case> cases = {
        {"lower case", {{"hello", good, {}}}, RomLayout::ti99, 0, "A-Z"},
        {"long name", {{std::string(256, 'A'), good, {}}}, RomLayout::ti99, 0, "255 characters"},
        {"long data", {{"LONG", long_chain, {}}}, RomLayout::ti99, 0, "at most 255"},
        {"twice", {{"A", good, {}}, {"A", good, {}}}, RomLayout::ti99, 0, "given twice"},
        {"twice as _", {{"A B", good, {}}, {"A_B", good, {}}}, RomLayout::ti99, 0, "given twice"},
        {"no stop code", {{"CUT", cut, {}}}, RomLayout::ti99, 0, "no stop code"},
        {"another chip", {{"FIVE", five_bit, {}}}, RomLayout::ti99, 0, "tms5200"},
        {"full", {{"A", test_chain(700, 1), {}}, {"B", test_chain(700, 9), {}}}, RomLayout::plain, 4096,
         "does not fit"},
        {"acorn name", {{"\x01", good, {}}}, RomLayout::acorn, 0, "printable"},
        {"acorn size", {{"A", good, {}}}, RomLayout::acorn, 32768, "at most 16k"},
        {"no words", {}, RomLayout::indexed, 0, "no words"},
    };
    std::vector<RomSource> many;
    // 256 words is one above the limit. The names run from W0 to W255 so that none repeats and the
    // count alone causes the refusal; equal data under different names is allowed.
    for (int i = 0; i < 256; i++) many.push_back({"W" + std::to_string(i), good, {}});
    cases.push_back({"indexed count", many, RomLayout::indexed, 0, "at most 255"});
    for (const Case& c : cases) {
        Built b = build(c.words, c.layout, c.size);
        EXPECT_FALSE(b.ok) << c.what;
        EXPECT_NE(b.error.find(c.says), std::string::npos) << c.what << ": " << b.error;
        EXPECT_TRUE(b.file.empty()) << c.what;
    }
}

// A plain image does not tell its chip: it is built and read only in a chip it is given.
// The layouts with a table speak their own and need none.
TEST(RomBuild, APlainImageIsMadeAndReadOnlyInTheChipItIsGiven) {
    EXPECT_EQ(rom_layout_chip(RomLayout::plain), ChipId{});
    const std::vector<RomSource> words = {{"A", test_chain(5, 2), {}}, {"B", test_chain(7, 3), {}}};
    RomBuildOptions options;
    options.layout = RomLayout::plain;
    Built b;
    // rom_build is called directly because build() would supply tms5220. options.chip keeps its
    // default, which counts as no chip given.
    EXPECT_FALSE(rom_build(words, options, &b.rom, &b.file, &b.error));
    EXPECT_NE(b.error.find("chip"), std::string::npos) << b.error;
    EXPECT_TRUE(b.file.empty());
    EXPECT_TRUE(b.rom.words.empty());

    for (RomLayout layout : {RomLayout::ti99, RomLayout::acorn, RomLayout::indexed}) {
        // Only the layout changes, so there is still no chip in the options; the image has to
        // report the one that belongs to its layout.
        options.layout = layout;
        Built t;
        const std::vector<RomSource> own = {{"A", test_chain(5, 2, rom_layout_chip(layout)), {}}};
        EXPECT_TRUE(rom_build(own, options, &t.rom, &t.file, &t.error)) << rom_layout_name(layout) << ": " << t.error;
        EXPECT_EQ(t.rom.chip, rom_layout_chip(layout));
    }

    const Built made = build(words, RomLayout::plain);
    ASSERT_TRUE(made.ok) << made.error;
    SpeechRom rom;
    std::string error;
    EXPECT_FALSE(rom_read(made.file.data(), static_cast<int64_t>(made.file.size()), true, ChipId{}, &rom, &error));
    EXPECT_NE(error.find("chip"), std::string::npos) << error;
    EXPECT_TRUE(rom.words.empty());
    ASSERT_TRUE(rom_read(made.file.data(), static_cast<int64_t>(made.file.size()), true, ChipId::tms5220, &rom, &error));
    EXPECT_EQ(rom.chip, ChipId::tms5220);
    EXPECT_EQ(rom.words.size(), 2u);
}

TEST(RomBuild, SharedDataIsStoredOnceWhereTheTableAllowsIt) {
    const std::vector<uint8_t> tail = test_chain(12, 3);
    // Two silent frames a byte before it: a chain whose end is the other one.
    std::vector<uint8_t> whole = {0x00, 0x00};
    // The extra bytes go in front whole, so the tail still starts on a byte boundary inside the
    // longer chain, where the address of another word can point.
    whole.insert(whole.end(), tail.begin(), tail.end());
    const std::vector<RomSource> words = {{"ONE", tail, {}}, {"WON", tail, {}}, {"LONGER", whole, {}}};
    // data is the distance from table_end to data_end. For indexed it is t + 1 for ONE with its
    // spare byte, nothing for WON, and t + 2 for LONGER, whose own spare byte is not counted: 2t +
    // 3. For acorn the 3 + 3 + 6 name characters count too, with three copies of the tail and the
    // two extra bytes: 3t + 14.
    struct Case { RomLayout layout; size_t blocks; int32_t data; };
    const int32_t t = static_cast<int32_t>(tail.size());
    // ti99 stores LONGER first (name order) and finds the others at its end; indexed stores
    // ONE first (and a spare byte after each word), so LONGER cannot end inside it.
    for (const Case& c : std::vector<Case>{{RomLayout::ti99, 2, t + 2},
                                           {RomLayout::indexed, 2, t + 1 + t + 2},
                                           // Each word carries its name before its data: nothing shared.
                                           {RomLayout::acorn, 3, 3 + t + 3 + t + 6 + t + 2}}) {
        SCOPED_TRACE(rom_layout_name(c.layout));
        Built b = build(words, c.layout);
        ASSERT_TRUE(b.ok) << b.error;
        EXPECT_EQ(rom_blocks(b.rom).size(), c.blocks);
        EXPECT_EQ(b.rom.data_end - b.rom.table_end, c.data);
        for (const RomWord& w : b.rom.words) {
            // Indexed images keep no names: word 3 is LONGER.
            const bool longer = w.name == "LONGER" || w.name == "mot 3";
            EXPECT_EQ(rom_word_bytes(b.rom, w), longer ? whole : tail) << w.name;
        }
    }
}

// A key is a printable character in single quotes. The alias gives 'b' to BEE before the word B
// can claim it, so B keeps only 'B'. No alias takes 'A' or 'a', so the word a answers both cases.
// PAUSE has its own ' ' and gets what is left: 95 less those four keys is 91.
TEST(RomBuild, AcornKeysFollowAliasesThenOneCharacterNames) {
    std::vector<RomSource> words = {{"PAUSE", test_chain(2, 1), {"' '"}},
                                    {"B", test_chain(4, 2), {}},
                                    {"a", test_chain(5, 3), {}},
                                    {"BEE", test_chain(6, 4), {"'b'"}}};
    Built b = build(words, RomLayout::acorn);
    ASSERT_TRUE(b.ok) << b.error;
    std::map<std::string, std::vector<std::string>> keys;
    size_t total = 0;
    for (const RomWord& w : b.rom.words) {
        keys[w.name] = w.aliases;
        total += w.aliases.size();
    }
    EXPECT_EQ(total, 95u);
    EXPECT_EQ(keys["B"], (std::vector<std::string>{"'B'"}));
    EXPECT_EQ(keys["a"], (std::vector<std::string>{"'A'", "'a'"}));
    EXPECT_EQ(keys["BEE"], (std::vector<std::string>{"'b'"}));
    // Keys no word answers fall to the first word.
    EXPECT_EQ(keys["PAUSE"].front(), "' '");
    EXPECT_EQ(keys["PAUSE"].size(), 95u - 4u);
}

TEST(RomBuild, SizesAndAChainEndingInTheReadersFill) {
    // The k multiplies by 1024 in either case, so 16k gives 16384. 8k and 128k are well formed but
    // refused: being a power of two is not enough. The size is compared only on success.
    struct Case { const char* text; bool ok; int32_t size; };
    for (const Case& c : std::vector<Case>{{"4k", true, 4096}, {"16k", true, 16384}, {"32K", true, 32768},
                                           {"65536", true, 65536}, {"8k", false, 0}, {"128k", false, 0},
                                           {"", false, 0}, {"k", false, 0}, {"16kb", false, 0}}) {
        int32_t size = 0;
        EXPECT_EQ(rom_size_from_text(c.text, &size), c.ok) << c.text;
        if (c.ok) { EXPECT_EQ(size, c.size) << c.text; }
    }
    // A stop code whose last bits the chain leaves to the reader's 1 bits: completed.
    std::vector<uint8_t> chain = {0x0F}, out;  // energy 15 in bits 0-3 of the only byte
    std::string error;
    ASSERT_TRUE(rom_chain_prepare(chain, ChipId::tms5220, "S", &out, &error)) << error;
    EXPECT_EQ(out, chain);
    // With no bytes at all, the first four bits the reader takes are 1s, which is energy 15. An
    // empty chain is therefore a bare stop code, stored as one byte of 1 bits and not refused.
    chain = {};
    ASSERT_TRUE(rom_chain_prepare(chain, ChipId::tms5220, "S", &out, &error)) << error;
    EXPECT_EQ(out, (std::vector<uint8_t>{0xFF}));
}

// The prefix ends at an underscore and must leave something of each name: spt_HELLO and sp_GOODBYE
// share only sp, without an underscore, and the bare name spt_ would be left empty. A single name
// is enough to give a prefix, so A_B yields A_.
TEST(RomBuild, TheCommonPrefixOfChainFileNames) {
    struct Case { std::vector<std::string> names; const char* prefix; };
    for (const Case& c : std::vector<Case>{{{"spt_HELLO", "spt_TEXAS_INSTRUMENTS"}, "spt_"},
                                           {{"spt_HELLO", "sp_GOODBYE"}, ""},
                                           {{"spt_HELLO", "spt_"}, ""},
                                           {{"HELLO", "HELLO_AGAIN"}, ""},
                                           {{"A_B"}, "A_"},
                                           {{}, ""}})
        EXPECT_EQ(rom_common_prefix(c.names), c.prefix) << (c.names.empty() ? "" : c.names[0]);
}
