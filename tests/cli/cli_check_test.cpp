// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli check, and --model on render, info and transform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "tests/support/real_chains.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

// Silence; voiced energy 14 (K1..K10 = 11 29 5 3 11 4 9 1 1 6, pitch 20); its repeat at 13;
// the same voiced frame at energy 1; its repeat at 1; stop. Loud enough to clip and wrap
// on the chip and to wrap the talkie player's output byte.
const std::string LOUD = "\x70\x14\x7d\x95\x5b\x92\xdc\x56\x90\xa2\xaf\x72\x4b\x92\xc3\xca\xff";
// Voiced energy 13 (K1..K10 = 1 5 1 0 15 5 4 7 4 6, pitch 27) and the stop code: on the
// chip the stop frame clips whatever the voiced frame's energy.
const std::string RINGS = "\xcb\x86\x14\xe1\x55\x9e\xfd";
// One voiced frame of energy 9 and the stop code: clean everywhere.
const std::string QUIET = "\xa9\x30\xd3\x23\xab\x9d\xfe";

class CliCheck : public ::testing::Test {
  protected:
    TempDir temp;
    const fs::path& dir = temp.path;

    void SetUp() override {
        std::ofstream(dir / "loud.lpc", std::ios::binary) << LOUD;
        std::ofstream(dir / "quiet.lpc", std::ios::binary) << QUIET;
        std::ofstream(dir / "rings.lpc", std::ios::binary) << RINGS;
    }

    Result run(const std::string& args) {
        std::string cmd = "cd '" + dir.string() + "' && '" BRANTHOLM_CLI "' " + args +
                          " </dev/null >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "stdout.txt"),
                slurp(dir / "stderr.txt")};
    }

    // The sample bytes and the rate of a WAV file the render command wrote.
    std::string wav_data(const std::string& name, int* rate = nullptr) {
        std::string wav = slurp(dir / name);
        size_t at = wav.find("data");
        EXPECT_NE(at, std::string::npos) << name;
        if (at == std::string::npos || wav.size() < 28) return "";
        if (rate) std::memcpy(rate, wav.data() + 24, 4);
        return wav.substr(at + 8);
    }
};

}  // namespace

TEST_F(CliCheck, PrintsTheFramesThatClipOrWrapThenTheSummary) {
    const std::string chip =
        "frame 2: voiced, energy 14, clipped 7, wrapped 0\n"
        "frame 3: repeated, energy 13, clipped 161, wrapped 61\n"
        "frame 4: voiced, energy 1, clipped 70, wrapped 0\n"
        "summary: 6 frames, 3 clip, 1 wrap, 238 samples clipped, 61 samples wrapped, largest overshoot 10.6\u00d7\n";
    Result r = run("check loud.lpc");  // the chip is the default model
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out, chip);
    EXPECT_EQ(run("check loud.lpc --model chip --chip tms5220").out, chip);

    // The player never clamps: its output byte wraps instead.
    r = run("check loud.lpc --model talkie");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out,
              "frame 2: voiced, energy 14, clipped 0, wrapped 42\n"
              "frame 3: repeated, energy 13, clipped 0, wrapped 29\n"
              "summary: 6 frames, 0 clip, 2 wrap, 0 samples clipped, 71 samples wrapped, largest overshoot 2.1\u00d7\n");

    // The synthesizer: clips, never wraps; its peak is known up to its clip level.
    r = run("check loud.lpc --model brantholm");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out,
              "frame 3: repeated, energy 13, clipped 151, wrapped 0\n"
              "frame 4: voiced, energy 1, clipped 90, wrapped 0\n"
              "summary: 6 frames, 2 clip, 0 wrap, 241 samples clipped, 0 samples wrapped, largest overshoot 1.0\u00d7\n");

    r = run("check quiet.lpc --model talkie");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out,
              "summary: 2 frames, 0 clip, 0 wrap, 0 samples clipped, 0 samples wrapped, largest overshoot 0.2\u00d7\n");
    EXPECT_EQ(run("check quiet.lpc").status, 0);
}

TEST_F(CliCheck, AllChecksEveryWordOfAVocabularyThenGivesTheTotals) {
    std::ofstream(dir / "words.h") << "const uint8_t loud[] PROGMEM = {0x70, 0x14, 0x7d, 0x95, 0x5b, 0x92, 0xdc, 0x56,"
                                      " 0x90, 0xa2, 0xaf, 0x72, 0x4b, 0x92, 0xc3, 0xca, 0xff};\n"
                                      "const uint8_t quiet[] PROGMEM = {0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d, 0xfe};\n";
    Result r = run("check words.h --all");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_EQ(r.out,
              "loud: 6 frames, 3 clip, 1 wrap, 238 samples clipped, 61 samples wrapped, largest overshoot 10.6\u00d7\n"
              "quiet: 2 frames, 0 clip, 0 wrap, 0 samples clipped, 0 samples wrapped, largest overshoot 1.0\u00d7\n"
              "total: 2 words, 1 clip, 1 wrap; 8 frames, 3 clip, 1 wrap, 238 samples clipped, 61 samples wrapped, "
              "largest overshoot 10.6\u00d7\n");
    // One word, as without --all.
    EXPECT_EQ(run("check words.h --word quiet").status, 0);
    EXPECT_EQ(run("check words.h --word loud --model talkie").out, run("check loud.lpc --model talkie").out);
}

TEST_F(CliCheck, AWordOfAVocabularyChecksAsItDoesAlone) {
    // The synthesizer's noise starts afresh for every word: the clip counts of a word do
    // not depend on the unvoiced frames of the words before it. Real words, many of them
    // with unvoiced frames that clip on the synthesizer.
    std::vector<fs::path> files;
    if (!real_chain_files(files)) GTEST_SKIP() << "no real chains";
    std::sort(files.begin(), files.end());
    std::ofstream words(dir / "words.h");
    std::vector<std::string> names;
    for (const fs::path& file : files) {
        const std::string stem = file.stem().string();
        if (stem.rfind("spt_C", 0) != 0) continue;
        const std::string bytes = slurp(file);
        names.push_back("w" + stem.substr(3));
        words << "const uint8_t " << names.back() << "[] PROGMEM = {";
        for (size_t i = 0; i < bytes.size(); i++) words << (i ? ", " : "") << static_cast<int>(static_cast<uint8_t>(bytes[i]));
        words << "};\n";
    }
    words.close();
    ASSERT_GE(names.size(), 10u);
    const std::string all = run("check words.h --all --model brantholm").out;
    int clipping = 0;
    for (const std::string& name : names) {
        const std::string alone = run("check words.h --word " + name + " --model brantholm").out;
        const size_t at = alone.rfind("summary: ");
        ASSERT_NE(at, std::string::npos) << name;
        const std::string line = name + ": " + alone.substr(at + 9);
        EXPECT_NE(all.find(line), std::string::npos) << line;
        clipping += line.find(" 0 clip,") == std::string::npos;
    }
    EXPECT_GE(clipping, 5);
}

TEST_F(CliCheck, RefusesWhatItCannotCheck) {
    // The talkie players read only the tms5220 layout.
    Result r = run("check loud.lpc --model talkie --chip tms5100");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("--model talkie plays chains in the tms5220 layout; --chip tms5100 cannot be used with it"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(run("render loud.lpc out.wav --model talkie32 --chip cd2801").status, 1);
    EXPECT_FALSE(fs::exists(dir / "out.wav"));
    EXPECT_EQ(run("check missing.lpc").status, 1);
    EXPECT_NE(run("check loud.lpc --model mame").status, 0);
    EXPECT_NE(run("check loud.lpc --model Chip").status, 0);
    std::ofstream(dir / "words.h") << "const uint8_t a[] PROGMEM = {0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d, 0xfe};\n"
                                      "const uint8_t b[] PROGMEM = {0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d, 0xfe};\n";
    EXPECT_EQ(run("check words.h").status, 1);  // which word?
    r = run("check words.h --all --word a");
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.status, 2);
}

TEST_F(CliCheck, RenderWritesEachModelsOwnSamplesAtTheVolumeAsked) {
    ASSERT_EQ(run("render loud.lpc chip4.wav --model chip --volume 4").status, 0);
    ASSERT_EQ(run("render loud.lpc chip2.wav --model chip --volume 2").status, 0);
    ASSERT_EQ(run("render loud.lpc chip4fast.wav --model chip --volume 4 --rate 10000").status, 0);
    int rate = 0;
    const std::string d4 = wav_data("chip4.wav", &rate), d2 = wav_data("chip2.wav");
    EXPECT_EQ(rate, 8000);
    // The chip speaks 24 samples before its first parse, 200 per frame, 176 for the stop frame.
    ASSERT_EQ(d4.size(), 24u + 5 * 200 + 176);
    ASSERT_EQ(d2.size(), d4.size());
    bool saturated = false;
    for (size_t i = 0; i < d4.size(); i++) {
        const int code = static_cast<uint8_t>(d4[i]) - 128;  // the DAC's code, -128..127
        saturated = saturated || code == 127 || code == -128;
        ASSERT_EQ(static_cast<uint8_t>(d2[i]), 128 + code * 2 / 4) << i;
    }
    EXPECT_TRUE(saturated);
    EXPECT_EQ(wav_data("chip4fast.wav", &rate), d4);
    EXPECT_EQ(rate, 10000);

    // The player: 200 output bytes a frame, the stop frame included.
    ASSERT_EQ(run("render loud.lpc talkie4.wav --model talkie --volume 4").status, 0);
    ASSERT_EQ(run("render loud.lpc talkie1.wav --model talkie --volume 1").status, 0);
    const std::string t4 = wav_data("talkie4.wav"), t1 = wav_data("talkie1.wav");
    ASSERT_EQ(t4.size(), 6u * 200);
    for (size_t i = 0; i < t4.size(); i++)
        ASSERT_EQ(static_cast<uint8_t>(t1[i]), 128 + (static_cast<uint8_t>(t4[i]) - 128) / 4) << i;
    EXPECT_NE(wav_data("talkie4.wav"), wav_data("chip4.wav"));

    // brantholm is the default and the same as before.
    ASSERT_EQ(run("render quiet.lpc a.wav").status, 0);
    ASSERT_EQ(run("render quiet.lpc b.wav --model brantholm").status, 0);
    EXPECT_EQ(slurp(dir / "a.wav"), slurp(dir / "b.wav"));
}

TEST_F(CliCheck, InfoAndTransformMeasureOnTheModel) {
    Result r = run("info loud.lpc --model chip");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\non chip: 6 frames, 3 clip, 1 wrap, 238 samples clipped, 61 samples wrapped, "
                         "largest overshoot 10.6\u00d7\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(run("info loud.lpc").out.find("on chip"), std::string::npos);

    // --fit on the player: the two loud frames come down to the energies that play clean.
    r = run("transform loud.lpc fit.lpc --fit --model talkie");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("frames lowered to play cleanly on talkie: 2\n"), std::string::npos) << r.err;
    EXPECT_EQ(run("check fit.lpc --model talkie").status, 0);
    Result list = run("list fit.lpc");
    EXPECT_NE(list.out.find(" 002    11     _ "), std::string::npos) << list.out;
    EXPECT_NE(list.out.find(" 003    11     1 "), std::string::npos) << list.out;

    // --fit on the chip: frame 4 clips at energy 1 while the chip still moves from frame 3's
    // energy; frame 3 comes down too, and every frame plays clean.
    r = run("transform loud.lpc fitchip.lpc --fit --model chip");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("frames lowered to play cleanly on chip: 2\n"), std::string::npos) << r.err;
    EXPECT_EQ(run("check fitchip.lpc --model chip").status, 0);
    list = run("list fitchip.lpc");
    EXPECT_NE(list.out.find(" 004    01     _ "), std::string::npos) << list.out;

    // A frame no lowering cleans: it is named, with why, the chain is written, exit status 2.
    r = run("transform rings.lpc rings_fit.lpc --fit --model chip");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("frames lowered to play cleanly on chip: 1\n"
                         "the stop frame still clips on chip, even with the frame before it at energy 1\n"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(fs::exists(dir / "rings_fit.lpc"));
    Result left = run("check rings_fit.lpc --model chip");
    EXPECT_EQ(left.status, 2);
    EXPECT_NE(left.out.find("frame 2: stop"), std::string::npos) << left.out;

    // --loudest on a model: clean there, and one step more is not.
    r = run("transform loud.lpc max.lpc --loudest --model talkie");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("loudest without clipping or wrapping on talkie: gain -3\n"), std::string::npos) << r.err;
    EXPECT_EQ(run("check max.lpc --model talkie").status, 0);
    ASSERT_EQ(run("transform loud.lpc more.lpc --gain -2").status, 0);
    EXPECT_EQ(run("check more.lpc --model talkie").status, 2);

    EXPECT_EQ(run("transform loud.lpc x.lpc --fit --frames 1-2").status, 1);
    EXPECT_FALSE(fs::exists(dir / "x.lpc"));
}

TEST_F(CliCheck, PlayQueuesTheModelsSamplesOnTheDevice) {
    ASSERT_EQ(run("render loud.lpc talkie.wav --model talkie --volume 3").status, 0);
    const std::string samples = wav_data("talkie.wav");
    std::string cmd = "cd '" + dir.string() +
                      "' && SDL_AUDIODRIVER=disk SDL_DISKAUDIODELAY=4 SDL_DISKAUDIOFILE=out.raw '" BRANTHOLM_CLI
                      "' play loud.lpc --model talkie --volume 3 >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string raw = slurp(dir / "out.raw");
    // The device gets the player's samples from the start, then silence.
    ASSERT_GE(raw.size(), samples.size());
    EXPECT_EQ(raw.substr(0, samples.size()), samples);
    EXPECT_EQ(raw.find_first_not_of('\x80', samples.size()), std::string::npos);
}
