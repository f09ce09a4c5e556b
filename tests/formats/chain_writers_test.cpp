// SPDX-License-Identifier: GPL-3.0-or-later
// Every output format read back: the same bytes, the same name.
#include <gtest/gtest.h>

#include <cstdlib>

#include "formats/frame_stream.h"
#include "tests/support/lpc_frames.h"
#include "tests/chain/chain_test_util.h"
#include "tests/formats/formats_test_util.h"

namespace fs = std::filesystem;

namespace {

const ChainFormat TEXT_FORMATS[] = {ChainFormat::Hex, ChainFormat::C, ChainFormat::Arduino, ChainFormat::Python};

void expect_round_trip(const std::vector<uint8_t>& bytes, const std::string& what) {
    Vocabulary v = read_text(write_chain(bytes, ChainFormat::Raw, "w", ChipId::tms5220));
    EXPECT_EQ(v.chains.at(0).bytes, bytes) << what << " raw";
    for (ChainFormat f : TEXT_FORMATS) {
        std::string text = write_chain(bytes, f, "spWORD", ChipId::tms5220);
        Vocabulary r = read_text(text);
        EXPECT_EQ(r.format, f) << what << " " << format_name(f);
        ASSERT_EQ(r.chains.size(), 1u) << what << " " << format_name(f);
        EXPECT_EQ(r.chains[0].bytes, bytes) << what << " " << format_name(f);
        EXPECT_TRUE(r.warnings.empty()) << joined(r.warnings);
        if (f != ChainFormat::Hex) {
            EXPECT_EQ(r.chains[0].name, "spWORD");
        }
        // And back to raw, byte for byte.
        EXPECT_EQ(write_chain(r.chains[0].bytes, ChainFormat::Raw, "x", ChipId::tms5220), write_chain(bytes, ChainFormat::Raw, "x", ChipId::tms5220));
    }
}

}  // namespace

TEST(ChainWriters, TheTextFormatsLookAsTheyShould) {
    std::vector<uint8_t> v = bytes_of("\xa9\x30\xd3\x23\xab\x9d\xfe");
    EXPECT_EQ(write_chain(v, ChainFormat::Hex, "x", ChipId::tms5220), "a9 30 d3 23 ab 9d fe\n");
    EXPECT_EQ(write_chain(v, ChainFormat::Arduino, "voix d'été", ChipId::tms5220),
              "// LPC speech data for the TMS5220, written by brantholm\n\n"
              "// voix_d__t_: 7 bytes, 1 frame, 0.050 s at 8000 Hz\n"
              "const uint8_t voix_d__t_[] PROGMEM = {\n    0xA9, 0x30, 0xD3, 0x23, 0xAB, 0x9D, 0xFE\n};\n");
    EXPECT_EQ(write_chain(v, ChainFormat::Frames, "hello", ChipId::tms5220),
              "# brantholm frame text: one line per frame of a TMS5220 LPC chain\n"
              "# fields: frame energy repeat pitch k1 k2 k3 k4 k5 k6 k7 k8 k9 k10 (\"_\" is repeat 0, \"<>\" a field "
              "the frame does not carry)\n"
              "# name: hello\n"
              "# chip: tms5220\n"
              " 001    09     _    40    12  25  07  08  09  10  11  03  04  05\n"
              " 002    15\n");
    std::vector<uint8_t> seventeen(17, 0x0f);
    std::string hex_text = write_chain(seventeen, ChainFormat::Hex, "x", ChipId::tms5220);
    EXPECT_EQ(hex_text.substr(hex_text.size() - 6), "0f\n0f\n");
}

TEST(ChainWriters, RawToEveryTextFormatAndBackIsByteIdentical) {
    expect_round_trip({0xff}, "no frames");
    expect_round_trip(std::vector<uint8_t>(65536, 0xa5), "64 KB");
    for (const char* name : {"hello", "bonjour", "numbers"}) expect_round_trip(demo_chain(name), name);
}

TEST(ChainWriters, RealChainsRoundTripThroughEveryFormat) {
    const char* root = std::getenv("BRANTHOLM_REALDATA");
    fs::path dir = root ? fs::path(root) / "ti99" : fs::path();
    if (!root || !fs::is_directory(dir)) GTEST_SKIP() << "no real chains here";
    int files = 0, reversed_found = 0;
    std::vector<NamedChain> all;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".lpc") continue;
        std::vector<uint8_t> bytes = bytes_of(slurp(entry.path()));
        // Read as the file itself: raw, without a warning.
        Vocabulary raw = read_text(slurp(entry.path()));
        ASSERT_EQ(raw.format, ChainFormat::Raw) << entry.path();
        ASSERT_TRUE(raw.warnings.empty()) << entry.path();
        expect_round_trip(bytes, entry.path().filename().string());
        // The frame text keeps the frames: reading it gives the normalized chain.
        Vocabulary frames = read_text(write_chain(bytes, ChainFormat::Frames, "w", ChipId::tms5220));
        ASSERT_EQ(frames.format, ChainFormat::Frames);
        EXPECT_EQ(frames.chains.at(0).bytes, chain_frames_write(chain_frames_read(bytes, ChipId::tms5220).frames, nullptr, ChipId::tms5220)) << entry.path();
        all.push_back({path_stem(entry.path().string()), bytes});
        // Bit order: no real chain is taken for a reversed one; nearly every reversed one is found.
        EXPECT_FALSE(chain_looks_bit_reversed(bytes, ChipId::tms5200)) << entry.path();
        reversed_found += chain_looks_bit_reversed(bytes_bit_reversed(bytes), ChipId::tms5200);
        files++;
    }
    EXPECT_EQ(files, 360);
    EXPECT_GE(reversed_found, 350);  // a few reversed chains happen to end cleanly as they stand
    // All of them as one vocabulary, in each format that holds several.
    for (ChainFormat f : {ChainFormat::C, ChainFormat::Arduino, ChainFormat::Python}) {
        Vocabulary v = read_text(write_vocabulary(all, f, ChipId::tms5220));
        ASSERT_EQ(v.chains.size(), all.size()) << format_name(f);
        for (size_t i = 0; i < all.size(); i++) {
            EXPECT_EQ(v.chains[i].name, chain_identifier(all[i].name));
            EXPECT_EQ(v.chains[i].bytes, all[i].bytes);
        }
    }
}

TEST(ChainWriters, FrameTextEditedByHandReadsBack) {
    std::vector<uint8_t> hello = demo_chain("hello");
    std::string text = write_chain(hello, ChainFormat::Frames, "hello", ChipId::tms5220);
    // What normalize writes is what the frame text reads back to.
    EXPECT_EQ(read_text(text).chains.at(0).bytes, chain_frames_write(chain_frames_read(hello, ChipId::tms5220).frames, nullptr, ChipId::tms5220));
    // Lines removed, a comment added, blanks changed: frames follow in line order.
    Vocabulary v = read_text("# brantholm frame text\n# my edit\n\t7   9  _  40 12 25 7 8 9 10 11 3 4 5\n\n 3 0 _\n");
    ChainFrames frames = chain_frames_read(v.chains.at(0).bytes, ChipId::tms5220);
    ASSERT_EQ(frames.frames.size(), 2u);
    EXPECT_EQ(frames.frames[0].energy, 9);
    EXPECT_EQ(frames.frames[0].k[10], 5);
    EXPECT_EQ(frames.frames[1].energy, 0);
}

TEST(ChainWriters, FrameTextCarriesItsChip) {
    // A chain in the 5-bit pitch layout: its frame text names the chip and reads back to it.
    std::vector<LpcFrame> frames = {make_frame(9, 0, 20, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}), make_frame(0, 0, 0),
                                    make_frame(6, 1, 31), make_frame(4, 0, 0, {1, 2, 3, 4})};
    std::vector<uint8_t> bytes = chain_frames_write(frames, nullptr, ChipId::tms5100);
    ASSERT_NE(bytes, chain_frames_write(frames, nullptr, ChipId::tms5220));
    std::string text = write_chain(bytes, ChainFormat::Frames, "w", ChipId::tms5100);
    EXPECT_NE(text.find("of a TMS5100 LPC chain\n"), std::string::npos);
    EXPECT_NE(text.find("# chip: tms5100\n"), std::string::npos);
    Vocabulary v = read_text(text);
    EXPECT_TRUE(v.names_chip);
    EXPECT_EQ(v.chip, ChipId::tms5100);
    EXPECT_EQ(v.chains.at(0).bytes, bytes);
    // The pitch field's range follows the chip.
    std::string wide = read_error("# brantholm frame text\n# chip: tms5110a\n 1 9 _ 40 12 25 7 8 9 10 11 3 4 5\n");
    EXPECT_NE(wide.find("line 3: pitch is 40; it runs from 0 to 31"), std::string::npos) << wide;
    EXPECT_NE(read_error("# brantholm frame text\n# chip: tms9999\n").find("unknown chip"), std::string::npos);
    // C arrays say which chip their frame counts are for.
    EXPECT_NE(write_chain(bytes, ChainFormat::C, "w", ChipId::tms5100).find("for the TMS5100"), std::string::npos);
}
