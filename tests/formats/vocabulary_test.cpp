// SPDX-License-Identifier: GPL-3.0-or-later
// The fixture vocabulary: a C source of four words, laid out the ways such files are.
#include <gtest/gtest.h>

#include "formats/frame_stream.h"
#include "tests/chain/chain_test_util.h"
#include "tests/formats/formats_test_util.h"

namespace {

// The tests below rely on line numbers in this data file (7 and 74), so adding or removing lines
// above those places breaks them.
std::string fixture() { return slurp(std::filesystem::path(BRANTHOLM_SOURCE) / "tests/formats/data/vocabulary.h"); }

}  // namespace

TEST(Vocabulary, TheFixtureReadsAsItsWordsInFileOrder) {
    Vocabulary v = read_text(fixture());
    // Detection must settle on Arduino and not on plain C, though both are read as C source.
    EXPECT_EQ(v.format, ChainFormat::Arduino);
    std::vector<std::string> names;
    for (const NamedChain& c : v.chains) names.push_back(c.name);
    // Comparing whole lists checks count and order together. There are six chains for the four
    // words: spA and spB are extra ones of a single byte.
    EXPECT_EQ(names, (std::vector<std::string>{"spHELLO", "sp_bonjour_2", "spA", "spB", "spREADY", "spNUMBERS"}));
    EXPECT_EQ(v.chains[0].bytes, demo_chain("hello"));
    EXPECT_EQ(v.chains[1].bytes, demo_chain("bonjour"));
    // Both single bytes hold the stop code 1111 in their low four bits, where a chain's first
    // field goes. The unused upper bits are 0 in one and 1 in the other, and the reader must keep
    // them as written.
    EXPECT_EQ(hex(v.chains[2].bytes), "0f");
    EXPECT_EQ(hex(v.chains[3].bytes), "ff");
    EXPECT_EQ(v.chains[4].bytes, demo_chain("ready"));
    EXPECT_EQ(v.chains[5].bytes, demo_chain("numbers"));
    // Lines count from 1, and a chain remembers the one its array is on.
    EXPECT_EQ(v.chains[0].line, 7);
    // The table of offsets is left out, with its line.
    EXPECT_EQ(joined(v.warnings),
              "test.txt: offsets (line 74): the value 312 is over 255, so the array is not bytes; left out\n");
}

TEST(Vocabulary, FindsAWordByNameExactlyOrInAnyCaseWhenThatIsUnique) {
    Vocabulary v = read_text("char ab[] = {1}; char AB[] = {2}; char cd[] = {3};");
    // The result is an index into v.chains, or -1. "ab" at index 0 also matches when case is
    // ignored, but an exact match wins.
    EXPECT_EQ(vocabulary_find(v, "AB"), 1);
    // There is no exact "CD", and only one name matches in another case, so that one is taken.
    EXPECT_EQ(vocabulary_find(v, "CD"), 2);
    EXPECT_EQ(vocabulary_find(v, "Ab"), -1);  // two match in another case
    EXPECT_EQ(vocabulary_find(v, "ef"), -1);
}

TEST(Vocabulary, UnnamedChainsAreNamedAfterTheFile) {
    Vocabulary v = read_text("[1, 2]\n[3]\n");
    ASSERT_EQ(v.chains.size(), 2u);
    // The stem comes from the label test.txt that read_text gives. A number is added only when
    // several chains have no name; a single one is plain "test", as the last check shows.
    EXPECT_EQ(v.chains[0].name, "test_1");
    EXPECT_EQ(v.chains[1].name, "test_2");
    EXPECT_EQ(read_text("a1 08").chains[0].name, "test");
}

TEST(Vocabulary, FormatNamesAndExtensions) {
    const struct {
        const char* path;
        ChainFormat format;
    } cases[] = {{"a.lpc", ChainFormat::Raw},  {"a.BIN", ChainFormat::Raw},       {"x/a.hex", ChainFormat::Hex},
                 {"a.txt", ChainFormat::Hex},  {"a.c", ChainFormat::C},          {"a.h", ChainFormat::C},
                 {"a.cpp", ChainFormat::C},    {"a.ino", ChainFormat::Arduino},  {"a.py", ChainFormat::Python},
                 {"a.frames", ChainFormat::Frames}};
    for (const auto& c : cases) {
        // Frames is expected by the last row only, so in the other rows an f that was left
        // unwritten would be noticed.
        ChainFormat f = ChainFormat::Frames;
        ASSERT_TRUE(format_from_extension(c.path, &f)) << c.path;
        EXPECT_EQ(f, c.format) << c.path;
    }
    ChainFormat f;
    EXPECT_FALSE(format_from_extension("a.wav", &f));
    // A dot in a directory name starts no extension, and neither does a dot that opens the file
    // name, as in the next check.
    EXPECT_FALSE(format_from_extension("dir.c/file", &f));
    EXPECT_FALSE(format_from_extension(".hex", &f));
    // Round trip: each format must be found again from its own name and from its own extension. A
    // format added to ALL_CHAIN_FORMATS is covered here without a new row.
    for (ChainFormat g : ALL_CHAIN_FORMATS) {
        ASSERT_TRUE(format_from_name(format_name(g), &f));
        EXPECT_EQ(f, g);
        ASSERT_TRUE(format_from_extension(std::string("w") + format_extension(g), &f));
        EXPECT_EQ(f, g);
    }
    EXPECT_TRUE(format_from_name("RAW", &f));
    EXPECT_EQ(f, ChainFormat::Raw);
    EXPECT_FALSE(format_from_name("wav", &f));
    // The space, the apostrophe and each é become one underscore apiece, even though é takes two
    // bytes in UTF-8.
    EXPECT_EQ(chain_identifier("voix d'été"), "voix_d__t_");
    EXPECT_EQ(chain_identifier("2words"), "_2words");
    EXPECT_EQ(chain_identifier(""), "chain");
    // A C keyword cannot name an array, so it gets an underscore at the end; a leading digit gets
    // one in front.
    EXPECT_EQ(chain_identifier("int"), "int_");
    // Only the directory and the last extension go; the dot in "b.c" belongs to the directory.
    EXPECT_EQ(path_stem("/a/b.c/spHELLO.lpc"), "spHELLO");
    EXPECT_EQ(path_stem("noext"), "noext");
}

// Bytes that all happen to be hex digits are a chain's bytes and a hex text alike: when the
// file's name calls it raw bytes and its content is read as text, the reading is said.
TEST(Vocabulary, TextReadFromAFileNamedBinaryIsSaid) {
    const struct {
        const char* label;
        std::string content;
        bool forced;
        ChainFormat read;
        // Whether the first note must be a ReadAs note, which takes both a name that means raw
        // bytes and content read as something else.
        bool said;
    } cases[] = {
        {"word.lpc", "f0", false, ChainFormat::Hex, true},  // the bytes 0x66 0x30, read as the byte 0xF0
        {"WORD.BIN", "a9 30 d3\n", false, ChainFormat::Hex, true},
        {"word.hex", "f0", false, ChainFormat::Hex, false},
        {"word", "f0", false, ChainFormat::Hex, false},
        {"word.lpc", "f0", true, ChainFormat::Raw, false},
        {"word.lpc", "f0g", false, ChainFormat::Raw, false},  // no text format reads it: raw, as its name says
    };
    for (const auto& c : cases) {
        // The parentheses build a std::string first; without them two C strings would be added,
        // which does not compile.
        SCOPED_TRACE(c.label + (" " + c.content));
        const std::string& digits = c.content;
        VocabularyRequest request(ChipId::tms5220);
        request.label = c.label;
        request.forced = c.forced;
        Vocabulary v;
        std::string error;
        ASSERT_TRUE(read_vocabulary(digits, request, &v, &error)) << error;
        EXPECT_EQ(v.format, c.read);
        // One comparison checks both directions: the note must be there when said is true and must
        // not come first when it is false. The empty() test guards notes[0].
        ASSERT_EQ(!v.notes.empty() && v.notes[0].kind == VocabularyNote::ReadAs, c.said);
        // Rows without the note stop here, and their warnings are not checked.
        if (!c.said) continue;
        EXPECT_EQ(v.notes[0].format, ChainFormat::Hex);
        // format is how the content was read, named is what the file's extension calls it; the
        // note exists because the two differ.
        EXPECT_EQ(v.notes[0].named, ChainFormat::Raw);
        ASSERT_FALSE(v.warnings.empty());
        // This must be the first warning, and it repeats the label as given, so WORD.BIN stays in
        // capitals.
        EXPECT_EQ(v.warnings[0], std::string(c.label) +
                                     ": its name says raw bytes, but it holds only text: read as hex text "
                                     "(--format bin reads its bytes as they stand)");
    }
}
