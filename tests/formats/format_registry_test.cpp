// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

#include "formats/format_registry.h"
#include "formats/vocabulary.h"

namespace {

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

// What every reader of the table relies on: each entry found under its own id, name and
// extensions; no name or extension claimed by two entries; one entry for raw content; a
// reader wherever the content is not the chain itself; a writer for every text format that
// holds several chains (binary containers are made by their own command), and write-back
// only where the reader gives places.
TEST(FormatRegistry, EveryEntryIsFoundByItsIdNameAndExtensionsAndClaimsThemAlone) {
    auto entries = format_entries();
    ASSERT_EQ(entries.size(), std::size(ALL_CHAIN_FORMATS));
    std::set<std::string> names, extensions;
    int bytes_entries = 0;
    for (size_t i = 0; i < entries.size(); i++) {
        const ChainFormatEntry& e = *entries[i];
        SCOPED_TRACE(e.name);
        EXPECT_EQ(e.id, ALL_CHAIN_FORMATS[i]);
        EXPECT_EQ(&format_entry(e.id), &e);
        EXPECT_TRUE(names.insert(lower(e.name)).second);
        if (e.alias) {
            EXPECT_TRUE(names.insert(lower(e.alias)).second);
        }
        ChainFormat found;
        ASSERT_TRUE(format_from_name(e.name, &found));
        EXPECT_EQ(found, e.id);
        std::string list = e.extensions;
        ASSERT_FALSE(list.empty());
        EXPECT_EQ(std::string(format_extension(e.id)), list.substr(0, list.find(' ')));
        for (size_t at = 0; at < list.size();) {
            size_t end = std::min(list.find(' ', at), list.size());
            std::string ext = list.substr(at, end - at);
            at = end + 1;
            ASSERT_EQ(ext[0], '.');
            EXPECT_TRUE(extensions.insert(lower(ext)).second) << ext;
            ASSERT_TRUE(format_from_extension("dir/word" + ext, &found)) << ext;
            EXPECT_EQ(found, e.id) << ext;
        }
        EXPECT_NE(std::string(e.title_fr), "");
        EXPECT_NE(std::string(e.title_en), "");
        EXPECT_NE(std::string(e.reading), "");
        bytes_entries += e.kind == FormatKind::Bytes;
        EXPECT_TRUE(e.kind == FormatKind::Bytes || e.read);
        EXPECT_TRUE(!e.several || e.write || e.kind == FormatKind::Binary);
        if (e.variant_of) {
            EXPECT_EQ(e.variant_of->kind, e.kind);
            EXPECT_NE(e.variant_marks, nullptr);
        }
    }
    EXPECT_EQ(bytes_entries, 1);
    EXPECT_EQ(bytes_format_entry().id, ChainFormat::Raw);
}

// The entries' write-back is what saving a word into its file goes through: a C word is
// replaced in its array alone; a format without write-back refuses with a reason.
TEST(FormatRegistry, AWordIsWrittenBackThroughItsFormatsEntry) {
    const std::string source = "// keep\nconst uint8_t a[] = {0x01, 0x02};\nconst uint8_t b[] = {3};\n";
    Vocabulary v;
    std::string error;
    VocabularyRequest request(ChipId::tms5220);
    ASSERT_TRUE(read_vocabulary(source, request, &v, &error)) << error;
    ASSERT_EQ(v.format, ChainFormat::C);
    ASSERT_TRUE(chain_replaceable(v, v.chains[0]));
    std::string out;
    ASSERT_TRUE(chain_write_back(source, v.format, v.chains[0], {0xA1, 0x08, 0x8E}, &out, &error)) << error;
    EXPECT_EQ(out, "// keep\nconst uint8_t a[] = {0xA1, 0x08, 0x8E};\nconst uint8_t b[] = {3};\n");
    EXPECT_FALSE(chain_write_back("a1 08", ChainFormat::Hex, v.chains[0], {1}, &out, &error));
    EXPECT_NE(error.find("hex"), std::string::npos) << error;
}
