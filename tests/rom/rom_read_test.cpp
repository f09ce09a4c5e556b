// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "rom/rom_tables.h"
#include "tests/rom/rom_test_util.h"

namespace {

// Reads images that are damaged, lack a table or hold bare chains, and checks which words survive
// and what is said about the rest. built() makes an intact image with rom_build; a test then
// changes bytes at known places, reads the result and searches rom.problems through mentions().
// Damage inside a table is reported in that list while the read itself succeeds, and a false
// return is kept for bytes that are not accepted as an image. The last test uses random damage and
// checks only that the words stay in bounds.
std::vector<uint8_t> built(RomLayout layout, const std::vector<std::string>& names, SpeechRom* rom = nullptr) {
    std::vector<RomSource> words;
    int seed = 1;
    // The seed rises by 3 a name, so the first five calls pass 5, 8, 6, 4 and 7 as the first
    // argument. Equal chains would share their data, and damage meant for one word could then
    // reach another.
    for (const std::string& n : names) words.push_back({n, test_chain(4 + seed % 5, seed, ChipId::tms5220), {}}), seed += 3;
    RomBuildOptions options;
    options.layout = layout;
    SpeechRom r;
    std::vector<uint8_t> file;
    std::string error;
    EXPECT_TRUE(rom_build(words, options, &r, &file, &error)) << error;
    if (rom) *rom = r;
    return file;
}

bool mentions(const SpeechRom& rom, const std::string& text) {
    for (const std::string& p : rom.problems)
        if (p.find(text) != std::string::npos) return true;
    return false;
}

// The record of `name` in a built TI-99 image, and where its fields are.
int32_t record_of(const SpeechRom& rom, const std::string& name) {
    for (const RomWord& w : rom.words)
        if (w.name == name) return w.entry;
    return -1;
}

}  // namespace

TEST(RomRead, DamagedTablesAreReadAsFarAsTheyGo) {
    SpeechRom good;
    const std::vector<uint8_t> file = built(RomLayout::ti99, {"A", "B", "C", "D", "E"}, &good);
    ASSERT_EQ(good.words.size(), 5u);
    // Root "C" at 1 (children "B" and "E"), then A B D E.
    const int32_t a = record_of(good, "A"), d = record_of(good, "D"), root = record_of(good, "C");
    ASSERT_EQ(root, 1);
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        size_t words;
        const char* says;
    };
    // Table values are in the host's bit order, the reverse of the file's, so they go through
    // put_host_byte to mean what the case says.
    auto put = [](std::vector<uint8_t>& f, int32_t at, int value) { put_host_byte(f, at, value); };
    // A record is a length byte, the name, two-byte pointers to the left and right child, one more
    // byte and the two-byte data address. With one-letter names these start at record + 2, + 4 and
    // + 7. A bad left child of C loses B and the A below it, so 3 words stay; a bad address in D
    // loses D alone, so 4 stay.
    const std::vector<Case> cases = {
        {"truncated", [&](std::vector<uint8_t>& f) { f.resize(static_cast<size_t>(good.words[3].address) + 2); }, 3,
         "outside the image"},
        {"child out of range", [&](std::vector<uint8_t>& f) { put(f, root + 2, 0xFF); }, 3, "no readable record"},
        {"loop", [&](std::vector<uint8_t>& f) { put(f, a + 2 + 2, 0x00), put(f, a + 2 + 3, 0x01); }, 5, "leads back"},
        {"data in the table", [&](std::vector<uint8_t>& f) { put(f, d + 2 + 5, 0), put(f, d + 2 + 6, 3); }, 4,
         "overlaps the table"},
        {"data past the end", [&](std::vector<uint8_t>& f) { put(f, d + 2 + 5, 0xFF); }, 4, "outside the image"},
        {"out of order", [&](std::vector<uint8_t>& f) { put(f, root + 1, 'Z'); }, 5, "not in name order"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bad = file;
        c.damage(bad);
        SpeechRom rom;
        ASSERT_TRUE(read_image(bad, &rom)) << c.what;
        EXPECT_EQ(rom.words.size(), c.words) << c.what;
        EXPECT_TRUE(mentions(rom, c.says)) << c.what << ": " << (rom.problems.empty() ? "" : rom.problems[0]);
    }
}

TEST(RomRead, PointerTablesOutOfRangeAndImagesWithoutATable) {
    SpeechRom good;
    std::vector<uint8_t> acorn = built(RomLayout::acorn, {"ONE", "TWO", "THREE"}, &good);
    // A pointer takes two bytes, so entry 128 starts at byte 256. These two make an address beyond
    // the 16384 bytes whichever of them is the high one.
    acorn[2 * 128] = 0xFF, acorn[2 * 128 + 1] = 0x7F;  // word 128 ("TWO") past the image
    SpeechRom rom;
    // The same rom goes into one read after another, so the counts below hold only because a read
    // replaces what the previous one left.
    ASSERT_TRUE(read_image(acorn, &rom));
    EXPECT_EQ(rom.layout, RomLayout::acorn);
    EXPECT_EQ(rom.words.size(), 2u);
    EXPECT_TRUE(mentions(rom, "entry 128"));

    std::vector<uint8_t> indexed = built(RomLayout::indexed, {"1", "2", "3"});
    indexed[6] = 0x01, indexed[7] = 0x00;  // word 3 inside the table
    ASSERT_TRUE(read_image(indexed, &rom));
    EXPECT_EQ(rom.layout, RomLayout::indexed);
    EXPECT_EQ(rom.words.size(), 2u);
    EXPECT_TRUE(mentions(rom, "word 3"));

    // A stack of two VSMs with a table in the first: that table is read, and said to be the only one.
    std::vector<uint8_t> stack = built(RomLayout::acorn, {"ONE", "TWO"});
    stack.resize(32768, 0x00);
    ASSERT_TRUE(read_image(stack, &rom));
    EXPECT_EQ(rom.words.size(), 2u);
    EXPECT_TRUE(mentions(rom, "only the table of its first VSM"));

    std::string error;
    // Neither fill lists a word: 0x00 is silent frames without a stop code, and 0xFF is stop codes
    // with no speech before them.
    struct Case { size_t size; uint8_t fill; bool plain_too; bool read; };
    for (const Case& c : std::vector<Case>{{16384, 0x00, true, true}, {4096, 0xFF, true, true},
                                           {16384, 0x00, false, false}, {1000, 0x00, true, false},
                                           {70000, 0x00, true, false}, {2, 0x55, true, false}}) {
        std::vector<uint8_t> image(c.size, c.fill);
        EXPECT_EQ(rom_read(image.data(), static_cast<int64_t>(image.size()), c.plain_too, ChipId::tms5220, &rom, &error),
                  c.read)
            << c.size;
        if (c.read) {
            EXPECT_EQ(rom.layout, RomLayout::plain);
            EXPECT_TRUE(rom.words.empty());
        } else {
            EXPECT_FALSE(error.empty());
        }
    }
}

TEST(RomRead, PlainImagesListTheChainsBackToBack) {
    std::vector<uint8_t> image(4096, 0x00);
    const std::vector<uint8_t> one = test_chain(6, 2), two = test_chain(9, 7);
    std::copy(one.begin(), one.end(), image.begin());
    // The zeros after the first chain read as silence, yet the second word must begin at 0x200 and
    // not in the gap.
    std::copy(two.begin(), two.end(), image.begin() + 0x200);
    SpeechRom rom;
    ASSERT_TRUE(read_image(image, &rom, true));
    ASSERT_EQ(rom.words.size(), 2u);
    EXPECT_EQ(rom.words[0].name, "mot à 0x0000");
    EXPECT_EQ(rom_word_bytes(rom, rom.words[0]), one);
    EXPECT_EQ(rom.words[1].name, "mot à 0x0200");
    EXPECT_EQ(rom_word_bytes(rom, rom.words[1]), two);
    EXPECT_FALSE(rom.chip_known);
}

// Whatever the bytes, reading ends, and every word it gives lies inside the image.
TEST(RomRead, DamagedImagesNeverGiveWordsOutsideThemselves) {
    std::mt19937 random(30);
    const std::vector<std::vector<uint8_t>> images = {built(RomLayout::ti99, {"A", "BB", "CCC", "DD", "E"}),
                                                      built(RomLayout::acorn, {"A", "BB", "CCC"}),
                                                      built(RomLayout::indexed, {"A", "BB", "CCC"})};
    // The layout changes with a period of 3, the cut of 5 and the plain option of 2, so the
    // pattern repeats after 30 rounds and runs 100 times.
    for (int round = 0; round < 3000; round++) {
        std::vector<uint8_t> image = images[static_cast<size_t>(round) % images.size()];
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int i = 0; i < flips; i++) image[random() % 700] = static_cast<uint8_t>(random());
        if (round % 5 == 0) image.resize(random() % image.size());
        SpeechRom rom;
        std::string error;
        if (!rom_read(image.data(), static_cast<int64_t>(image.size()), round % 2 == 0, ChipId::tms5220, &rom, &error))
            continue;
        for (const RomWord& w : rom.words) {
            // The lead bytes in front of the address must lie in the image too. The end is
            // exclusive, so a word may finish on the last byte.
            ASSERT_GE(w.address - w.lead, 0);
            ASSERT_LE(w.address + w.length, static_cast<int32_t>(image.size()));
            ASSERT_GE(w.block, 0);
            ASSERT_LT(static_cast<size_t>(w.block), rom.words.size());
        }
    }
}
