// Saving one word back into its source: that array's values change, nothing else.
#include <gtest/gtest.h>

#include "formats/frame_stream.h"
#include "tests/chain/chain_test_util.h"
#include "tests/formats/formats_test_util.h"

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
