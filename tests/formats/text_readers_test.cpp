// SPDX-License-Identifier: GPL-3.0-or-later
// Every syntax the readers take, and what they leave out, as a table of golden inputs.
#include <gtest/gtest.h>

#include "formats/frame_stream.h"

#include "tests/chain/chain_test_util.h"
#include "tests/formats/formats_test_util.h"

namespace {

// One row of the table. The format is what detection must arrive at, since read_text is handed
// only the content, and chains lists the expected results in the order they stand in it.
struct Golden {
    const char* what;
    std::string content;
    ChainFormat format;
    std::vector<std::pair<std::string, std::string>> chains;  // name, bytes in hex
    // Only a fragment is matched, so a row can leave out the file label and the tail of the
    // message.
    std::string warning;                                      // found in the warnings ("" none)
};

}  // namespace

TEST(TextReaders, GoldenInputsOfEverySyntax) {
    // In the frame rows each field goes in highest bit first, and each byte fills from its lowest
    // bit. Energy 9, repeat 0 and the top three bits of pitch 40 are 1001 0 101, which makes the
    // byte a9. The last frame row has no stop row, yet its bytes end c2 ff: a stop code is added
    // and the rest of the last byte is filled with 1 bits. In the octal row, the character literal
    // 'x' drops the whole first array without a warning, while -1 in the second is kept as ff.
    const Golden cases[] = {
        // Hex text.
        {"hex, blanks", "a1 08 8e\n", ChainFormat::Hex, {{"test", "a1 08 8e"}}, ""},
        {"hex, commas, no line end", "a1,8,8e", ChainFormat::Hex, {{"test", "a1 08 8e"}}, ""},
        {"hex, 0x and $, either case, tabs", "0xA1,\t0x08\r\n$8E $f", ChainFormat::Hex, {{"test", "a1 08 8e 0f"}}, ""},
        {"hex, decimal digits only are hex", "4,60,26\n", ChainFormat::Hex, {{"test", "04 60 26"}}, ""},
        {"hex, comments", "# word 1\na1 08 // first\n8e ; last\n", ChainFormat::Hex, {{"test", "a1 08 8e"}}, ""},
        // C and C++.
        {"C, qualifiers and PROGMEM", "const uint8_t spHELLO[] PROGMEM = {0x69,0xFB,0x12};\n", ChainFormat::Arduino,
         {{"spHELLO", "69 fb 12"}}, ""},
        {"C, multi-line, decimal, trailing comma, comments",
         "static const unsigned char word_2b[3] = {\n  105, /* one */ 251,\n  // two\n  18,\n};\n", ChainFormat::C,
         {{"word_2b", "69 fb 12"}}, ""},
        {"C, two arrays on one line", "char a1[] = {1, 2}; int B_2[] = {0x03};\n", ChainFormat::C,
         {{"a1", "01 02"}, {"B_2", "03"}}, ""},
        {"C, octal, binary, suffixes, casts, negative chars",
         "signed char x[] = {010, 0b11, 0x10u, (uint8_t)7, -1, 'x'};\nchar y[] = {010, 0b11, 0x10u, (uint8_t)7, -1};",
         ChainFormat::C, {{"y", "08 03 10 07 ff"}}, ""},
        {"C, commented out and #if 0", "/* char a[] = {1}; */\n// char b[] = {2};\n#if 0\nchar c[] = {3};\n#endif\nchar d[] = {4};",
         ChainFormat::C, {{"d", "04"}}, ""},
        {"C, values over 255 left out with the line", "char a[] = {1};\n\nint big[] = {1, 2,\n 300};\n", ChainFormat::C,
         {{"a", "01"}}, "big (line 3): the value 300 is over 255"},
        {"C, pointer tables, strings and buffers are no chains",
         "char a[] = {7};\nconst uint8_t* const w[] = {a, a};\nchar s[] = \"ab\";\nuint8_t buf[64] = {0};\n", ChainFormat::C,
         {{"a", "07"}}, ""},
        {"C, a broken array is left out with its line", "char a[] = {1};\nchar b[] = {1,\n 2 3};\n", ChainFormat::C,
         {{"a", "01"}}, "b (line 2): line 3: a comma is missing before \"3\""},
        // Python.
        {"Python list, named", "HELLO = [161, 8, 0x8e]\n", ChainFormat::Python, {{"HELLO", "a1 08 8e"}}, ""},
        {"Python tuple, multi-line, comments, trailing comma", "w2 = (0xA1,  # first\n      0x08,\n)\n",
         ChainFormat::Python, {{"w2", "a1 08"}}, ""},
        {"Python bytes() and an unnamed list", "a = bytes([1, 2])\nprint([3, 4])\n", ChainFormat::Python,
         {{"a", "01 02"}, {"test", "03 04"}}, ""},
        {"Python, calls and subscripts are no lists", "x = f(1, 2)\ny = z[3]\nw = [5]\n", ChainFormat::Python,
         {{"w", "05"}}, ""},
        {"Python, values over 255 left out", "a = [1]\nb = [256, 1]\n", ChainFormat::Python, {{"a", "01"}},
         "b (line 2): the value 256 is over 255"},
        // Frame text.
        {"frame text",
         "# brantholm frame text\n# name: hi\n 001    00     _    <>\n 002    09     _    40    12  25  07  08  09  10  11  03  04  05\n"
         " 003    15\n",
         ChainFormat::Frames, {{"hi", "90 0a 33 3d b2 da e9 ff"}}, ""},
        {"frame text without its header, fields left off", " 1 9 _ 40 12 25 7 8 9 10 11 3 4 5\n 2 0\n",
         ChainFormat::Frames, {{"test", "a9 30 d3 23 ab 9d c2 ff"}}, ""},
    };
    for (const Golden& g : cases) {
        SCOPED_TRACE(g.what);
        Vocabulary v = read_text(g.content);
        // The std::string on one side makes gtest compare characters; two C strings would be
        // compared by address.
        EXPECT_EQ(format_name(v.format), std::string(format_name(g.format)));
        // ASSERT, because the loop below indexes v.chains by the expected count. A mismatch ends
        // the whole test, so later rows do not run; the warnings are printed since they tell why
        // an array was left out.
        ASSERT_EQ(v.chains.size(), g.chains.size()) << joined(v.warnings);
        for (size_t i = 0; i < g.chains.size(); i++) {
            EXPECT_EQ(v.chains[i].name, g.chains[i].first);
            // hex() writes lower-case pairs with a space between them, so the table has to spell
            // its bytes the same way.
            EXPECT_EQ(hex(v.chains[i].bytes), g.chains[i].second);
        }
        // An empty fragment would be found in any string, so "" needs its own branch, which
        // demands that there are no warnings at all.
        if (g.warning.empty())
            EXPECT_TRUE(v.warnings.empty()) << joined(v.warnings);
        else
            EXPECT_NE(joined(v.warnings).find(g.warning), std::string::npos) << joined(v.warnings);
    }
}

TEST(TextReaders, PlainTextThatNoFormatReadsIsRefusedNamingTheClosestFormatAndLine) {
    const struct {
        std::string content, line;
    } cases[] = {
        {"a1 08\n8e zz\n", "line 2: \"zz\" is not a byte"},
        {"161, 8, 142\n", "line 1: \"161\""},  // decimal outside brackets is still hex
        {"const uint8_t w[] = {\n 0x01,\n 0x1G,\n};\n", "line 3: \"0x1G\" is not a number; left out (read as C source"},
        {"const uint8_t w[] = {0x01, 0x02\n", "the array is not closed"},
        {"# brantholm frame text\n 001    16\n", "line 2: energy is 16; it runs from 0 to 15 (read as frame text"},
        // Frame text whose header names its fields in parentheses, broken on its fourth row.
        {"# brantholm frame text\n# fields: frame energy repeat pitch k1 (\"_\" is repeat 0)\n"
         " 001    09     _    40    12  25  07  08  09  10  11  03  04  05\n 002    09     _    4O    12\n 003    15\n",
         "line 4: pitch: \"4O\" is not a number (read as frame text"},
        {"Hello, world\n", "line 1"},
        {"Hello,\nworld", "line 1"},
    };
    for (const auto& c : cases) {
        Vocabulary v;
        std::string error;
        // No format is set and nothing is forced, so the content goes through detection and the
        // error has to report the reader that came closest.
        VocabularyRequest request(ChipId::tms5220);
        request.label = "test.txt";
        EXPECT_FALSE(read_vocabulary(c.content, request, &v, &error)) << c.content;
        EXPECT_TRUE(v.chains.empty());
        // rfind with position 0 can match only at the very start, so a result of 0 means that the
        // error begins with the label.
        EXPECT_EQ(error.rfind("test.txt: ", 0), 0u) << error;
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
        EXPECT_NE(error.find("closest format"), std::string::npos) << error;
    }
    // One line of printable bytes may be a chain: it is read as raw, with the warning.
    Vocabulary line = read_text("Hello, world");
    // The line break decides here: "Hello, world" with a line end is refused in the table above,
    // and without one it is read as raw.
    EXPECT_EQ(line.format, ChainFormat::Raw);
    EXPECT_EQ(line.chains.at(0).bytes, bytes_of("Hello, world"));
    ASSERT_EQ(line.warnings.size(), 1u);
    // The warning still carries the closest reader's complaint, with its line, so a mistyped hex
    // file can be told from a real chain.
    EXPECT_NE(line.warnings[0].find("plain text that no text format reads (hex text, line 1"), std::string::npos)
        << line.warnings[0];
    // Forced raw, the same text is its bytes.
    Vocabulary raw;
    std::string error;
    VocabularyRequest request(ChipId::tms5220);
    // Only forced is set; the format stays at the value a new request holds. The bytes come back
    // unchanged, line end included, although detection refuses this very text.
    request.forced = true;
    ASSERT_TRUE(read_vocabulary("Hello, world\n", request, &raw, &error));
    EXPECT_EQ(raw.chains.at(0).bytes, bytes_of("Hello, world\n"));
    // A text too large to be read whole (only its start given) is refused, not read as its
    // characters; a large binary file is its first bytes.
    std::string start = "# brantholm frame text\n";
    while (start.size() < 65536) start += " 001    09     _    40    12  25  07  08  09  10  11  03  04  05\n";
    // The last row is cut wherever byte 65536 falls, as it would be when only the start of a
    // larger file is loaded.
    start.resize(65536);
    // A fresh request drops the forced flag set above; with it, the text would be read as raw
    // bytes and not refused.
    request = VocabularyRequest(ChipId::tms5220);
    request.label = "big.frames";
    // content_size is the size of the whole file, while the content passed is only its start. 70
    // << 20 is 70 x 1048576 = 73400320, the number the error must show.
    request.content_size = int64_t{70} << 20;
    EXPECT_FALSE(read_vocabulary(start, request, &raw, &error));
    EXPECT_NE(error.find("big.frames: a text of 73400320 bytes (it looks like frame text)"), std::string::npos) << error;
    std::string binary(65536, '\xa5');
    // The request still claims 70 MiB, so the only change is the content: bytes of 0xa5 are not
    // text, and a cut-off binary is accepted as the 65536 bytes given.
    ASSERT_TRUE(read_vocabulary(binary, request, &raw, &error));
    EXPECT_EQ(raw.chains.at(0).bytes.size(), 65536u);
    // Binary content is raw without a word said.
    Vocabulary v = read_text(std::string("\xa9\x30\xd3\x23\xab\x9d\xfe\x00", 8));
    EXPECT_EQ(v.format, ChainFormat::Raw);
    EXPECT_TRUE(v.warnings.empty());
    // The closing zero byte counts too. The string was built with an explicit length of 8 because
    // a plain literal would end at that zero.
    EXPECT_EQ(v.chains[0].bytes.size(), 8u);
}

TEST(TextReaders, ChainsFromTextObeyTheChainLimit) {
    std::string hex_text, c_text = "char big[] = {";
    // 70000 values are 4464 more than the 65536 a chain may hold. Both texts get one value per
    // pass, so the same numbers are expected from either syntax.
    for (int i = 0; i < 70000; i++) {
        hex_text += "5a ";
        c_text += "0x5a,";
    }
    c_text += "};";
    for (const std::string& content : {hex_text, c_text}) {
        Vocabulary v = read_text(content);
        ASSERT_EQ(v.chains.size(), 1u);
        EXPECT_EQ(v.chains[0].bytes.size(), 65536u);
        // Exactly one warning: the cut is reported once for the chain, not for each value dropped.
        ASSERT_EQ(v.warnings.size(), 1u);
        EXPECT_NE(v.warnings[0].find("holds 70000 bytes; only the first 65536 are read"), std::string::npos);
    }
    // Raw content says it the way chain files always have.
    Vocabulary raw = read_text(std::string(70000, '\0'));
    // The full text is compared, so a second warning would fail here. The message opens with the
    // file's label.
    EXPECT_EQ(joined(raw.warnings), "test.txt holds 70000 bytes; only the first 65536 are read\n");
}

// Frames past the 65,536th could never be played: frame text that holds them is refused at
// the first of them, as an encoding that long is; 65,536 silent frames are a chain.
TEST(TextReaders, FrameTextPastTheFrameLimitIsRefused) {
    // The last accepted count and the first refused one. A silent frame takes 4 bits, so 65536 of
    // them are only 32768 bytes and the byte limit of a chain plays no part.
    for (int frames : {65536, 65537}) {
        std::string text = "# brantholm frame text\n";
        // Each row carries the frame number 1; the numbers need not run in sequence for the text
        // to be read.
        for (int i = 0; i < frames; i++) text += " 1 0\n";
        // Energy 15 is the stop row. With 65536 frames before it, it is the 65537th row and still
        // accepted, so it does not count towards the limit.
        text += " 1 15\n";
        TextRead r = read_frame_text(text, ChipId::tms5220);
        if (frames == 65536) {
            ASSERT_TRUE(r.ok) << r.fail_reason;
            EXPECT_EQ(chain_frames_read(r.chains.at(0).bytes, ChipId::tms5220).frames.size(), 65536u);
        } else {
            EXPECT_FALSE(r.ok);
            EXPECT_EQ(r.fail_line, 65538);
            EXPECT_EQ(r.fail_reason, "frame 65537: a chain holds at most 65536 frames");
        }
    }
}

TEST(TextReaders, AForcedFormatReadsOnlyAsThatFormatAndNamesTheLine) {
    VocabularyRequest request(ChipId::tms5220);
    request.label = "w.lpc";
    request.name = "w";
    // One request serves all the reads below; only its format changes between them.
    request.forced = true;
    Vocabulary v;
    std::string error;
    request.format = ChainFormat::Raw;
    ASSERT_TRUE(read_vocabulary("a1 08\n", request, &v, &error));
    // Six characters give six bytes: 'a' is 61, '1' is 31, the space 20, and the line end 0a.
    // Detection would have read the same text as the two bytes a1 08.
    EXPECT_EQ(hex(v.chains[0].bytes), "61 31 20 30 38 0a");
    request.format = ChainFormat::Python;
    EXPECT_FALSE(read_vocabulary("a1 08\n", request, &v, &error));
    // The whole message is compared: label, line, reason and the reader used. A forced format
    // names no closest format, as no other reader is tried.
    EXPECT_EQ(error, "w.lpc: line 1: no list of numbers (read as Python source)");
    request.format = ChainFormat::Hex;
    ASSERT_TRUE(read_vocabulary("12 34", request, &v, &error));
    EXPECT_EQ(hex(v.chains[0].bytes), "12 34");
    // Binary content under a forced Hex fails; it does not fall back to raw. The length 2 keeps
    // the zero byte in the string.
    EXPECT_FALSE(read_vocabulary(std::string("\x12\x00", 2), request, &v, &error));
}

// The readers keep only the tokens in reach: groups longer than that, closed or not, are
// read past without looking back into them.
TEST(TextReaders, LongGroupsAreReadPast) {
    // names becomes 300 identifiers with no commas between them, and sum an expression of 301
    // terms. One can pass for a parameter list or a type, the other cannot be a cast.
    std::string names, sum = " 0";
    for (int i = 0; i < 300; i++) {
        names += " a" + std::to_string(i);
        sum += " + a" + std::to_string(i);
    }
    const struct {
        std::string content;
        // True when exactly one chain must come out, be it w or v; false when the read as a whole
        // must fail.
        bool ok;
    } cases[] = {
        {"const uint8_t w[" + names + "\nconst uint8_t v[] = {1, 2};\n", true},  // never closed
        {"int f(" + names + ");\nconst uint8_t w[] = {1, 2};\n", true},
        {"const uint8_t w[] = {(" + names + ") 1, 2};\n", true},           // a long cast
        {"const uint8_t w[] = {(" + sum + ") 1, 2};\nconst uint8_t v[] = {3};\n", true},  // no cast: w is no chain
        {"const uint8_t w[N" + sum + "] = {1, 2};\n", true},
        {"const uint8_t w[] = {{" + sum + "\n", false},
    };
    for (const auto& c : cases) {
        TextRead r = read_c_source(c.content);
        // The contents run to well over a thousand characters, so a failure prints only the first
        // 40, enough to tell most rows apart.
        EXPECT_EQ(r.ok, c.ok) << c.content.substr(0, 40);
        if (c.ok) {
            ASSERT_EQ(r.chains.size(), 1u);
            EXPECT_FALSE(r.chains[0].bytes.empty());
        }
    }
    TextRead p = read_python_source("w = [" + names + "]\nv = [1, 2]\n");
    ASSERT_TRUE(p.ok);
    // The 300 names are no list of numbers, so w is skipped and v becomes the first chain: reading
    // resumes after the long bracket.
    EXPECT_EQ(p.chains.at(0).name, "v");
}
