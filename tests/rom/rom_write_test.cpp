// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <map>

#include "tests/rom/rom_test_util.h"

namespace {

// Returns the image that rom_build fills in and drops the file bytes made alongside it. The check
// is EXPECT_TRUE because gtest's ASSERT macros cannot be used in a function that returns a value,
// so after a failed build the caller still gets `rom` and goes on.
SpeechRom image_of(RomLayout layout, const std::vector<RomSource>& words, bool host_view = false) {
    RomBuildOptions options;
    options.layout = layout;
    options.host_view = host_view;
    SpeechRom rom;
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(rom_build(words, options, &rom, &file, &error)) << error;
    return rom;
}

// Copies each word's bytes out of the image, so the result stays a valid snapshot after the image
// is edited. Words with the same name would collapse into one entry.
std::map<std::string, std::vector<uint8_t>> words_of(const SpeechRom& rom) {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const RomWord& w : rom.words) out[w.name] = rom_word_bytes(rom, w);
    return out;
}

// Indexed images keep no names: their words are "mot 1", "mot 2", ... in the order built.
const char* const BUILT[] = {"ALPHA", "BRAVO", "CHARLIE", "DELTA"};
// Works only while the words are built in the order of BUILT: BRAVO is entry 1 there, so an
// indexed image has it as "mot 2". A name outside BUILT comes back unchanged.
std::string name_of(const SpeechRom& rom, const std::string& name) {
    if (rom.layout != RomLayout::indexed) return name;
    for (int i = 0; i < 4; i++)
        if (name == BUILT[i]) return "mot " + std::to_string(i + 1);
    return name;
}

// The callers use the result without testing for -1, so they must ask for a word that was built.
int32_t index_of(const SpeechRom& rom, const std::string& name) {
    for (size_t i = 0; i < rom.words.size(); i++)
        if (rom.words[i].name == name_of(rom, name)) return static_cast<int32_t>(i);
    return -1;
}

}  // namespace

TEST(RomWrite, AWordWrittenBackLeavesEveryOtherWordsBytesWhereTheTableSays) {
    for (RomLayout layout : {RomLayout::ti99, RomLayout::acorn, RomLayout::indexed}) {
        SCOPED_TRACE(rom_layout_name(layout));
        // BRAVO's bytes are the end of ALPHA's: stored once in ti99 and indexed images.
        const std::vector<uint8_t> tail = test_chain(8, 4);
        // Two zero bytes are four silent frames of 4 bits each, so ALPHA is still a well-formed
        // chain and `tail` starts on a byte boundary inside it.
        std::vector<uint8_t> longer = {0x00, 0x00};
        longer.insert(longer.end(), tail.begin(), tail.end());
        const SpeechRom rom = image_of(layout, {{"ALPHA", longer, {}},
                                                {"BRAVO", tail, {}},
                                                {"CHARLIE", test_chain(10, 1), {}},
                                                {"DELTA", test_chain(7, 9), {}}});
        // Four blocks are expected in every layout: a word lying inside another's bytes still
        // counts as a block of its own.
        EXPECT_EQ(rom_blocks(rom).size(), 4u);
        const auto before = words_of(rom);
        struct Case { const char* word; int frames; int in_place; };  // in_place -1: either
        // CHARLIE shrinks from 10 frames to 5 in place, but has to move for 30. DELTA, built last,
        // may grow from 7 to 40 where it is. ALPHA moves even for 3 frames where BRAVO lives in
        // its tail, since overwriting it there could damage BRAVO.
        for (const Case& c : std::vector<Case>{{"CHARLIE", 5, 1}, {"CHARLIE", 30, 0}, {"DELTA", 40, 1},
                                               {"BRAVO", 20, 0}, {"ALPHA", 3, layout == RomLayout::acorn ? 1 : 0}}) {
            // Each case edits a fresh copy, so `before` stays the right baseline for all of them.
            SpeechRom edited = rom;
            const std::vector<uint8_t> chain = test_chain(c.frames, 50);
            RomWriteResult result;
            std::string error;
            ASSERT_TRUE(rom_write_word(edited, index_of(edited, c.word), chain, &result, &error)) << error;
            EXPECT_EQ(edited.bytes.size(), rom.bytes.size());
            EXPECT_EQ(edited.layout, layout);
            EXPECT_TRUE(edited.problems.empty()) << edited.problems[0];
            auto after = words_of(edited);
            // The loop below looks words up with operator[], which yields empty bytes for a
            // missing name, so a lost word fails the comparison too.
            ASSERT_EQ(after.size(), before.size()) << c.word;
            for (const auto& [name, bytes] : before)
                EXPECT_EQ(after[name], name == name_of(rom, c.word) ? chain : bytes) << c.word << " edited, " << name;
            EXPECT_EQ(result.in_place, c.in_place == 1) << c.word << " " << c.frames;
            EXPECT_EQ(result.names, std::vector<std::string>{name_of(rom, c.word)});
        }
    }
}

TEST(RomWrite, SharedNamesChangeTogetherAndRefusalsChangeNothing) {
    const std::vector<uint8_t> one = test_chain(6, 2);
    SpeechRom rom = image_of(RomLayout::ti99, {{"1", one, {}}, {"ONE", one, {}}, {"WON", one, {}},
                                               {"TWO", test_chain(5, 8), {}}}, true);
    // TWO may have moved after the write, so its old bytes are read from this copy at the old
    // address.
    const SpeechRom before = rom;
    const std::vector<uint8_t> chain = test_chain(9, 3);
    RomWriteResult result;
    std::string error;
    ASSERT_TRUE(rom_write_word(rom, index_of(rom, "ONE"), chain, &result, &error)) << error;
    // The write went through ONE alone, yet the result lists every name that shares the bytes.
    EXPECT_EQ(result.names, (std::vector<std::string>{"1", "ONE", "WON"}));
    EXPECT_TRUE(rom.host_view);
    auto after = words_of(rom);
    EXPECT_EQ(after["1"], chain);
    EXPECT_EQ(after["WON"], chain);
    EXPECT_EQ(after["TWO"], rom_word_bytes(before, before.words[static_cast<size_t>(index_of(before, "TWO"))]));
    EXPECT_EQ(rom.words[static_cast<size_t>(index_of(rom, "1"))].block, rom.words[static_cast<size_t>(index_of(rom, "WON"))].block);

    struct Case { const char* what; std::vector<uint8_t> chain; const char* says; };
    std::vector<uint8_t> cut = chain;
    // Three bytes are 24 bits, less than the first voiced frame's 50, so the ending is gone.
    cut.resize(3);
    // The 60 frames are 40 voiced ones of 50 bits and 20 repeats of 11. With the 12-bit ending
    // that makes 2,232 bits, or 279 bytes.
    for (const Case& c : std::vector<Case>{{"too long", test_chain(60, 1), "at most 255"},
                                           {"cut", cut, "no stop code"},
                                           {"another chip", test_chain(40, 4, ChipId::cd2801, 31), "tms5200"}}) {
        SpeechRom kept = rom;
        EXPECT_FALSE(rom_write_word(kept, 0, c.chain, &result, &error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(kept.bytes, rom.bytes) << c.what;
    }
    // No room left: refused, nothing changed.
    SpeechRom full = image_of(RomLayout::indexed, {{"A", test_chain(10, 1), {}}});
    full.bytes.resize(4096);
    std::string e2;
    SpeechRom small;
    // Reading the resized bytes again gives an image whose fields all come from those 4,096 bytes,
    // not from the earlier build.
    ASSERT_TRUE(rom_read(full.bytes.data(), 4096, false, ChipId::tms5220, &small, &e2)) << e2;
    const std::vector<uint8_t> kept = small.bytes;
    // These 2,000 frames take 9,255 bytes, more than the whole image, so no rearrangement could
    // make room.
    EXPECT_FALSE(rom_write_word(small, 0, test_chain(2000, 1), &result, &error));
    EXPECT_NE(error.find("does not fit"), std::string::npos) << error;
    EXPECT_EQ(small.bytes, kept);
}
