// SPDX-License-Identifier: GPL-3.0-or-later
// Saving one word back into its source: that array's values change, nothing else.
#include <gtest/gtest.h>

#include "formats/frame_stream.h"
#include "tests/chain/chain_test_util.h"
#include "tests/formats/formats_test_util.h"
#include "tests/support/real_chains.h"

using fs_path = std::filesystem::path;

namespace {

std::string fixture() { return slurp(std::filesystem::path(BRANTHOLM_SOURCE) / "tests/formats/data/vocabulary.h"); }

// The source with `index` replaced by `bytes`; checks that only that array changed.
void expect_only_that_array_changes(const std::string& source, size_t index, const std::vector<uint8_t>& bytes) {
    Vocabulary before = read_text(source);
    ASSERT_LT(index, before.chains.size());
    const NamedChain& c = before.chains[index];
    ASSERT_TRUE(chain_replaceable(before, c));
    std::string after = replace_chain_values(source, before.format, c, bytes);
    // Everything before the array's size (or values) and after its closing bracket is the same.
    size_t head = c.size_end > c.size_begin ? c.size_begin : c.values_begin;
    EXPECT_EQ(after.substr(0, head), source.substr(0, head));
    size_t tail = source.size() - c.values_end;
    EXPECT_EQ(after.substr(after.size() - tail), source.substr(c.values_end));
    if (c.size_end > c.size_begin) {
        std::string size = std::to_string(bytes.size());
        EXPECT_EQ(after.substr(c.size_begin, size.size()), size);
    }
    Vocabulary reread = read_text(after);
    ASSERT_EQ(reread.chains.size(), before.chains.size());
    for (size_t i = 0; i < before.chains.size(); i++) {
        EXPECT_EQ(reread.chains[i].name, before.chains[i].name);
        EXPECT_EQ(reread.chains[i].bytes, i == index ? bytes : before.chains[i].bytes) << i;
    }
    EXPECT_EQ(reread.warnings.size(), before.warnings.size());  // the same notes, lines moved
}

}  // namespace

TEST(SourcePatch, EveryWordOfTheFixtureCanBeSavedBackAlone) {
    std::string source = fixture();
    std::vector<uint8_t> shorter = chain_frames_write(chain_frames_read(demo_chain("attention"), ChipId::tms5220).frames, nullptr, ChipId::tms5220);
    for (size_t i = 0; i < 6; i++) {
        SCOPED_TRACE(i);
        expect_only_that_array_changes(source, i, shorter);
        expect_only_that_array_changes(source, i, {0xff});
        expect_only_that_array_changes(source, i, std::vector<uint8_t>(1000, 0x5a));
    }
}

TEST(SourcePatch, TheArrayKeepsItsStyle) {
    std::vector<uint8_t> b = {0xa9, 0x30, 0xd3, 0x23, 0xab};
    const struct {
        std::string source, expected;
    } cases[] = {
        {"const uint8_t w[] PROGMEM = {\n    0x01, 0x02,\n    0x03\n};\n",
         "const uint8_t w[] PROGMEM = {\n    0xA9, 0x30,\n    0xD3, 0x23,\n    0xAB\n};\n"},
        {"char w[3] = {1,2,3,};", "char w[5] = {169,48,211,35,171,};"},
        {"char w[] = { 0xa1, 0x0b };", "char w[] = { 0xa9, 0x30, 0xd3, 0x23, 0xab };"},
        {"w = [\r\n\t0x01, 0x02,\r\n\t0x03,\r\n]\r\n", "w = [\r\n\t0xa9, 0x30,\r\n\t0xd3, 0x23,\r\n\t0xab,\r\n]\r\n"},
    };
    for (const auto& c : cases) {
        Vocabulary v = read_text(c.source);
        ASSERT_EQ(v.chains.size(), 1u) << c.source;
        EXPECT_EQ(replace_chain_values(c.source, v.format, v.chains[0], b), c.expected);
    }
}

namespace {

// `source`'s only array saved back with `bytes`.
std::string saved(const std::string& source, const std::vector<uint8_t>& bytes, const std::string& label = "test.txt") {
    Vocabulary v;
    std::string error;
    VocabularyRequest request(ChipId::tms5220);
    request.label = label;
    read_vocabulary(source, request, &v, &error);
    if (v.chains.size() != 1 || !chain_replaceable(v, v.chains[0])) return "(not replaceable)";
    return replace_chain_values(source, v.format, v.chains[0], bytes);
}

}  // namespace

TEST(SourcePatch, AnUneditedSaveWritesTheFileByteForByte) {
    const char* sources[] = {
        "const uint8_t w[] = {0xa1, 0xB2, 0x3, 0x04};\n",
        "const uint8_t w[] = {\n  0xA1, 0xB2, 0x03,\n  0x04,\n  0x05, 0x06, 0x07, 0x08, 0x09\n};\n",
        "const uint8_t w[] = {\n    0x01, 0x02, // two\n#if 0\n    0x09,\n#endif\n    0x03 /* three */ }; \n",
        "const uint8_t w[4] = { (uint8_t)0x81, 2, 0x03, 04 };\n",
        "w = [ 0xA1,0xb2,\n\t0x3 , 4, ]  # end\n",
    };
    for (const char* s : sources) {
        Vocabulary v = read_text(s);
        ASSERT_EQ(v.chains.size(), 1u) << s;
        EXPECT_EQ(replace_chain_values(s, v.format, v.chains[0], v.chains[0].bytes), s);
    }
}

// The real chains, published as C and Python arrays in the layouts vocabularies are found
// in: every one saved back unedited is the file as it was, and edited changes only its values.
TEST(SourcePatch, EveryRealArraySavedBackUneditedIsTheSameFile) {
    std::vector<fs_path> files;
    if (!real_chain_files(files)) GTEST_SKIP() << "no real chains";
    std::string c_upper = "#include <stdint.h>\n", c_lower = c_upper, python = "# words\n";
    size_t n = 0;
    for (const fs_path& f : files) {
        std::string id = f.stem().string();
        std::vector<uint8_t> b = bytes_of(slurp(f));
        c_upper += "// " + id + "\nconst uint8_t " + id + "[] PROGMEM = {";
        c_lower += "static const unsigned char " + id + "[" + std::to_string(b.size()) + "] = {\n";
        python += id + " = [\n";
        for (size_t i = 0; i < b.size(); i++) {
            char t[8];
            std::snprintf(t, sizeof t, "0x%02X", b[i]);
            c_upper += std::string(t) + (i + 1 < b.size() ? "," : "");
            std::snprintf(t, sizeof t, "0x%x", b[i]);
            c_lower += std::string(i % 16 == 0 ? "\t" : " ") + t + (i + 1 < b.size() ? "," : "") +
                       (i % 16 == 15 ? (i % 64 == 63 ? " // " + std::to_string(i) + "\n" : "\n") : "");
            python += (i % 10 == 0 ? "    " : "") + std::to_string(b[i]) + ", " + (i % 10 == 9 ? "\n" : "");
        }
        c_upper += "};\n";
        c_lower += "\n};\n";
        python += "]\n";
        n++;
    }
    size_t checked = 0;
    for (const std::string& source : {c_upper, c_lower, python}) {
        Vocabulary v = read_text(source);
        ASSERT_EQ(v.chains.size(), n);
        for (const NamedChain& c : v.chains) {
            ASSERT_EQ(replace_chain_values(source, v.format, c, c.bytes), source) << c.name;
            checked++;
        }
        // One value changed: one value's text changes, nothing else.
        const NamedChain& c = v.chains[n / 2];
        std::vector<uint8_t> edited = c.bytes;
        edited[0] ^= 0x0f;
        std::string after = replace_chain_values(source, v.format, c, edited);
        ASSERT_EQ(after.size(), source.size());
        size_t differ = 0;
        for (size_t i = 0; i < after.size(); i++) differ += after[i] != source[i];
        EXPECT_LE(differ, 2u);
        EXPECT_EQ(read_text(after).chains[n / 2].bytes, edited);
    }
    EXPECT_EQ(checked, 3 * n);
}

TEST(SourcePatch, AnEditKeepsCommentsPreprocessorLinesHexCaseAndLineWidth) {
    const std::string commented =
        "const uint8_t w[] = {\n    0x01, 0x02, // two\n#if 0\n    0x09,\n#endif\n    0x03, 0x04,\n    0x05\n};\n";
    const struct {
        std::string source;
        std::vector<uint8_t> bytes;
        std::string expected;
    } cases[] = {
        // One value changed in place, the comment and the block of "#if 0" kept.
        {commented, {1, 0xab, 3, 4, 5},
         "const uint8_t w[] = {\n    0x01, 0xAB, // two\n#if 0\n    0x09,\n#endif\n    0x03, 0x04,\n    0x05\n};\n"},
        // Fewer values: the comment and the block stay, the lines left empty go.
        {commented, {1}, "const uint8_t w[] = {\n    0x01  // two\n#if 0\n    0x09,\n#endif\n};\n"},
        // More values: two per line, as the array has them.
        {commented, {1, 2, 3, 4, 5, 6, 7, 8},
         "const uint8_t w[] = {\n    0x01, 0x02, // two\n#if 0\n    0x09,\n#endif\n    0x03, 0x04,\n    0x05, 0x06,\n"
         "    0x07, 0x08\n};\n"},
        // The comment kept at the end still ends its line before the closing brace.
        {"const uint8_t w[] = {0x01, // one\n 0x02};\n", {1}, "const uint8_t w[] = {0x01 // one\n};\n"},
        // Lower-case hex, one line of four and a shorter one.
        {"w = [0xa1, 0xb2, 0x03, 0x04,\n     0x05]\n", {0xa1, 0xb2, 0x03, 0x04, 0x05, 0xfe, 0xed, 0x10, 0x11},
         "w = [0xa1, 0xb2, 0x03, 0x04,\n     0x05, 0xfe, 0xed, 0x10,\n     0x11]\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(saved(c.source, c.bytes), c.expected) << c.source;
}

TEST(SourcePatch, SizesSignednessUnnamedAndEmptyListsSaveBack) {
    const struct {
        std::string source;
        std::vector<uint8_t> bytes;
        std::string expected;
    } cases[] = {
        // A size written as a macro cannot follow the count: the brackets take it from the values.
        {"#define N 2\nconst uint8_t spA[N] = {0x01, 0x02};\n", {1, 2, 3}, "#define N 2\nconst uint8_t spA[] = {0x01, 0x02, 0x03};\n"},
        {"#define N 2\nconst uint8_t spA[N] = {0x01, 0x02};\n", {7, 8}, "#define N 2\nconst uint8_t spA[N] = {0x07, 0x08};\n"},
        {"const uint8_t spA[2 * 1] = {1, 2};\n", {1}, "const uint8_t spA[] = {1};\n"},
        // Signed bytes stay signed.
        {"const int8_t w[] = {1, -2, 3};\n", {0xff, 0x80, 0x7f}, "const int8_t w[] = {-1, -128, 127};\n"},
        {"const signed char w[] = {0x01, 0x02};\n", {0xa9, 0x02}, "const signed char w[] = {-0x57, 0x02};\n"},
        // Lists without a name, and an empty chain.
        {"[0x01, 0x02]\n", {0xa9}, "[0xa9]\n"},
        {"w = [\n]\n", {0xa9, 0x30}, "w = [\n    0xa9, 0x30\n]\n"},
    };
    for (const auto& c : cases) {
        std::string after = saved(c.source, c.bytes, "/some/vocab.py");
        EXPECT_EQ(after, c.expected) << c.source;
        std::string log;
        if (c.source.find(';') != std::string::npos) {
            EXPECT_TRUE(cxx_accepts("#include <stdint.h>\n" + after, &log)) << after << log;
        }
    }

    // Read again as a save reads it (the label only), unnamed lists have the names they were opened with.
    const std::string unnamed = "# two lists\n[0x01, 0x02]\n(0x03, 0x04)\n";
    Vocabulary opened, again;
    std::string error;
    VocabularyRequest request(ChipId::tms5220);
    request.label = "/some/vocab.py";
    request.name = "vocab";
    ASSERT_TRUE(read_vocabulary(unnamed, request, &opened, &error));
    request.name.clear();
    request.forced = true;
    request.format = ChainFormat::Python;
    ASSERT_TRUE(read_vocabulary(unnamed, request, &again, &error));
    ASSERT_EQ(opened.chains.size(), 2u);
    for (size_t i = 0; i < 2; i++) EXPECT_EQ(vocabulary_find(again, opened.chains[i].name), static_cast<int>(i));

    // An empty chain written as Python or C reads back as an empty chain.
    for (ChainFormat f : {ChainFormat::Python, ChainFormat::C}) {
        Vocabulary v = read_text(write_chain({}, f, "silence", ChipId::tms5220));
        ASSERT_EQ(v.chains.size(), 1u) << format_name(f);
        EXPECT_EQ(v.chains[0].name, "silence");
        EXPECT_TRUE(v.chains[0].bytes.empty());
        EXPECT_TRUE(chain_replaceable(v, v.chains[0]));
    }
}
