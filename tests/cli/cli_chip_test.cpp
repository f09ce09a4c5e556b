// SPDX-License-Identifier: GPL-3.0-or-later
// --chip on the chain commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <utility>
#include <vector>

#include <sys/wait.h>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Packs (value, width) fields as a chain: most significant bit first within a field, the
// first bit in bit 0 of each byte, then the 12-bit ending; the final incomplete byte is
// left out.
std::string pack(const std::vector<std::pair<int, int>>& fields) {
    // One entry per bit, in reading order, so that fields can cross byte boundaries freely.
    std::vector<int> bits;
    for (auto [value, width] : fields)
        for (int b = width - 1; b >= 0; b--) bits.push_back((value >> b) & 1);
    for (int i = 0; i < 12; i++) bits.push_back(1);
    // One voiced frame has 49 bits, 61 with the ending: (61 - 1) / 8 = 7 bytes, and 5 bits are
    // dropped. Between 1 and 8 bits are lost, so at least four of the twelve ones stay, enough for
    // the stop code's energy 15.
    std::string out((bits.size() - 1) / 8, '\0');
    for (size_t i = 0; i < out.size() * 8; i++)
        if (bits[i]) out[i / 8] = static_cast<char>(out[i / 8] | (1 << (i % 8)));
    return out;
}

// Twenty rounds of a voiced frame, a repeated one, silence and a voiced one, in the
// 5-bit-pitch layout; the first round has pitches 8, 20 and 31 and the k of the worked
// example, later rounds vary them.
std::string five_bit_chain() {
    // The widths add up to 39, which with 4 bits of energy, 1 of repeat and 5 of pitch makes the
    // 49 bits of a voiced frame.
    const int k_bits[10] = {5, 5, 4, 4, 4, 4, 4, 3, 3, 3};
    const int k_first[10] = {12, 25, 7, 8, 9, 10, 11, 3, 4, 5};
    std::vector<std::pair<int, int>> fields;
    // Each round adds four frames, so the chain has 80: 40 voiced, 20 repeated and 20 silent. The
    // tests below rely on these counts.
    for (int round = 0; round < 20; round++) {
        auto voiced = [&](int pitch) {
            fields.insert(fields.end(), {{9, 4}, {0, 1}, {pitch, 5}});
            // The remainder keeps each value inside its field: in round 3 the first k is (12 + 9)
            // % 32 = 21 and the eighth (3 + 9) % 8 = 4.
            for (int i = 0; i < 10; i++) fields.push_back({(k_first[i] + 3 * round) % (1 << k_bits[i]), k_bits[i]});
        };
        // The result stays within 1..31. Pitch 0 would mean an unvoiced frame, which carries only
        // four k fields, and the reader would lose its place in the bits.
        voiced(round == 0 ? 8 : 1 + (round * 7) % 31);
        // A repeated frame ends after its pitch, and silence is its four energy bits alone.
        fields.insert(fields.end(), {{5, 4}, {1, 1}, {round == 0 ? 20 : 1 + round, 5}, {0, 4}});
        voiced(31 - round);
    }
    return pack(fields);
}

// Each test gets its own temporary folder, puts its input there and runs the real program on it,
// so the checks see only exit status, printed text and written files.
class CliChip : public ::testing::Test {
  protected:
    TempDir temp;

    void put(const std::string& name, const std::string& bytes) {
        std::ofstream(temp.path / name, std::ios::binary) << bytes;
    }
    int run(const std::string& args, std::string* out = nullptr, std::string* err = nullptr) {
        // The redirections are opened after the cd, so both text files land in the temporary
        // folder. Each run overwrites them.
        std::string cmd = "cd '" + temp.path.string() + "' && '" BRANTHOLM_CLI "' " + args +
                          " </dev/null >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        if (out) *out = slurp(temp.path / "stdout.txt");
        if (err) *err = slurp(temp.path / "stderr.txt");
        // -1 matches no exit status, so a child that did not exit normally fails a check for 0 or
        // 1.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace

TEST_F(CliChip, FiveBitChainReadsWithItsOwnLayoutAndInfoTellsTheFamily) {
    put("s.lpc", five_bit_chain());
    std::string out, err;
    ASSERT_EQ(run("list s.lpc --chip tms5100", &out, &err), 0) << err;
    // rfind with position 0 can match only at the start, which makes this a test for the first
    // four rows as a prefix.
    EXPECT_EQ(out.rfind(
                  " 001    09     _    08    12  25  07  08  09  10  11  03  04  05    |==================\n"
              " 002    05     1    20    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>    |==========\n"
              " 003    00     _    <>    <>  <>  <>  <>  <>  <>  <>  <>  <>  <>    |\n"
              " 004    09     _    31    12  25  07  08  09  10  11  03  04  05    |==================\n",
                  0),
              0u)
        << out;
    // The stop line is numbered one past the 80 frames.
    EXPECT_NE(out.find("\n 081    15\n"), std::string::npos);

    ASSERT_EQ(run("info s.lpc --chip cd2802", &out, &err), 0) << err;
    EXPECT_NE(out.find("frames: 80\nsilence: 20\nvoiced: 40\nunvoiced: 0\nrepeated: 20\n"), std::string::npos) << out;
    EXPECT_NE(out.find("chip: cd2802\n"
                       "ends on a clean stop code as 6-bit pitch (tms5200, tms5220): no\n"
                       "ends on a clean stop code as 5-bit pitch (tms5100, tms5110a, cd2801, cd2802): yes\n"),
              std::string::npos)
        << out;
    // Without --chip the same answer about the layouts, read as tms5220.
    ASSERT_EQ(run("info s.lpc", &out), 0);
    EXPECT_NE(out.find("chip: tms5220\nends on a clean stop code as 6-bit pitch (tms5200, tms5220): no\n"),
              std::string::npos)
        << out;

    // normalize keeps the 5-bit layout: the written chain is the packed one.
    ASSERT_EQ(run("normalize s.lpc out.lpc --chip tms5110a"), 0);
    // Equal bytes are possible because pack drops the tail of the ending by the same rule as the
    // encoder.
    EXPECT_EQ(slurp(temp.path / "out.lpc"), five_bit_chain());
}

TEST_F(CliChip, RenderUsesTheChipsTables) {
    put("s.lpc", five_bit_chain());
    std::vector<std::string> renders;
    for (const char* chip : {"tms5100", "tms5110a", "cd2801", "cd2802"}) {
        ASSERT_EQ(run(std::string("render s.lpc out.wav --chip ") + chip), 0) << chip;
        renders.push_back(slurp(temp.path / "out.wav"));
        // A 44-byte header, then 200 one-byte samples for each of the 80 frames and the stop
        // frame: 16244 bytes.
        EXPECT_EQ(renders.back().size(), 44u + 81u * 200u) << chip;
    }
    // The four chips share one bit layout, so they read the same frames; a difference between any
    // two renders comes from their tables.
    for (size_t i = 0; i < renders.size(); i++)
        for (size_t j = i + 1; j < renders.size(); j++) EXPECT_NE(renders[i], renders[j]) << i << " " << j;
    // The default is tms5220.
    ASSERT_EQ(run("render s.lpc a.wav"), 0);
    ASSERT_EQ(run("render s.lpc b.wav --chip tms5220"), 0);
    EXPECT_EQ(slurp(temp.path / "a.wav"), slurp(temp.path / "b.wav"));
}

// Chip names are case-sensitive, so the upper-case name is unknown. It must be refused before
// anything is printed or an output file is created.
TEST_F(CliChip, UnknownChipIsRefusedOnEveryCommand) {
    put("s.lpc", five_bit_chain());
    for (const char* cmd : {"list s.lpc", "info s.lpc", "normalize s.lpc o.lpc", "render s.lpc o.wav", "play s.lpc"}) {
        std::string out, err;
        EXPECT_NE(run(std::string(cmd) + " --chip TMS5220", &out, &err), 0) << cmd;
        EXPECT_NE(err.find("--chip"), std::string::npos) << cmd << ": " << err;
        EXPECT_EQ(out, "") << cmd;
        EXPECT_FALSE(fs::exists(temp.path / "o.lpc")) << cmd;
        EXPECT_FALSE(fs::exists(temp.path / "o.wav")) << cmd;
    }
}

TEST_F(CliChip, WordsCountsFramesInTheChipsLayout) {
    put("s.lpc", five_bit_chain());
    std::string out, err;
    ASSERT_EQ(run("words s.lpc --chip tms5100", &out, &err), 0) << err;
    // The time includes the stop frame: 81 * 200 samples at 8000 a second are 2.025 seconds.
    EXPECT_EQ(out, "s    " + std::to_string(five_bit_chain().size()) + "     80    2.025\n");
    ASSERT_EQ(run("words s.lpc", &out), 0);
    EXPECT_EQ(out.find("     80    2.025"), std::string::npos) << out;
}

TEST_F(CliChip, ConvertMovesAChainToAnotherChipAndBackKeepingFramesAndVoicing) {
    put("s.lpc", five_bit_chain());
    std::string out, err;
    ASSERT_EQ(run("convert s.lpc t.lpc --chip tms5100 --to-chip tms5220", &out, &err), 0) << err;
    ASSERT_EQ(run("info t.lpc", &out), 0);
    const std::string counts = "frames: 80\nsilence: 20\nvoiced: 40\nunvoiced: 0\nrepeated: 20\n";
    EXPECT_NE(out.find(counts), std::string::npos) << out;
    EXPECT_NE(out.find("6-bit pitch (tms5200, tms5220): yes\n"), std::string::npos) << out;
    // The first frame's figures, as the nearest tms5220 entries say them: energy 38 -> 40
    // (index 8), period 56 -> 57 (index 35).
    ASSERT_EQ(run("list t.lpc", &out), 0);
    EXPECT_EQ(out.rfind(" 001    08     _    35", 0), 0u) << out;

    // Only the counts are compared after the way back, since taking the nearest table entry twice
    // need not restore the first indices.
    ASSERT_EQ(run("convert t.lpc back.lpc --to-chip tms5100", &out, &err), 0) << err;
    ASSERT_EQ(run("info back.lpc --chip tms5100", &out), 0);
    EXPECT_NE(out.find(counts), std::string::npos) << out;

    // Frame text of the converted chain names its chip and reads back as it.
    ASSERT_EQ(run("convert s.lpc t.frames --chip tms5100 --to-chip cd2802", &out, &err), 0) << err;
    EXPECT_NE(slurp(temp.path / "t.frames").find("# chip: cd2802"), std::string::npos);
    ASSERT_EQ(run("info t.frames --chip cd2802", &out, &err), 0) << err;
    EXPECT_NE(out.find(counts), std::string::npos) << out;

    // Without --to-chip nothing is re-quantized: raw output is the bytes as they stand.
    ASSERT_EQ(run("convert s.lpc same.lpc --chip tms5100"), 0);
    EXPECT_EQ(slurp(temp.path / "same.lpc"), five_bit_chain());
}

TEST_F(CliChip, ConvertAVocabularyAndRefuseWhatNoLongerFits) {
    // Two arrays; the second is a full 5-bit chain that one more bit per frame overflows.
    std::vector<std::pair<int, int>> full;
    // The encoder's length rule, solved for frames: (bits + 12 - 1) / 8 may be at most 65536, so
    // bits may be at most 65536 * 8 + 8 - 12 = 524284, or 10699 frames of 49 bits. At 50 bits a
    // frame the same chain needs 66870 bytes.
    for (int i = 0; i < (65536 * 8 + 8 - 12) / 49; i++) {
        // The pitch runs through 1..31 and is never 0, which keeps each frame voiced and 49 bits
        // long.
        full.insert(full.end(), {{9, 4}, {0, 1}, {1 + i % 31, 5}});
        for (int bits : {5, 5, 4, 4, 4, 4, 4, 3, 3, 3}) full.push_back({i % (1 << bits), bits});
    }
    auto c_array = [](const std::string& name, const std::string& bytes) {
        std::string text = "const unsigned char " + name + "[] = {";
        for (unsigned char b : bytes) text += std::to_string(b) + ",";
        return text + "};\n";
    };
    put("small.c", c_array("spONE", five_bit_chain()) + c_array("spTWO", five_bit_chain()));
    std::string out, err;
    ASSERT_EQ(run("convert small.c words --all --chip cd2801 --to-chip tms5200", &out, &err), 0) << err;
    for (const char* word : {"spONE", "spTWO"}) {
        ASSERT_EQ(run(std::string("info words/") + word + ".lpc --chip tms5200", &out), 0) << word;
        EXPECT_NE(out.find("frames: 80\n"), std::string::npos) << word << out;
    }

    put("big.c", c_array("spONE", five_bit_chain()) + c_array("spFULL", pack(full)));
    // spONE would fit, but one word that does not fit stops the whole conversion, and not even the
    // output folder is left behind.
    EXPECT_EQ(run("convert big.c out --all --chip tms5110a --to-chip tms5220", &out, &err), 1);
    EXPECT_NE(err.find("spFULL: as tms5220 the chain does not fit in 65536 bytes"), std::string::npos) << err;
    EXPECT_FALSE(fs::exists(temp.path / "out"));
    EXPECT_EQ(run("convert big.c one.lpc --word spFULL --chip tms5110a --to-chip tms5200", &out, &err), 1);
    EXPECT_FALSE(fs::exists(temp.path / "one.lpc"));
}
