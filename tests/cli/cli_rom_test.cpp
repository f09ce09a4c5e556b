// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli rom info | list | build, and the chain commands on an image.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>

#include "tests/cli/cli_folder.h"
#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

using Result = CliResult;

// Runs brantholm-cli on speech ROM images and checks the exit status, the text printed and the
// files left behind. The fixture lays down the input first: put_words() copies finished chains,
// while put_short() writes frame text and lets the program's own convert command encode it. The
// tests then build an image, list it, and pass it to the commands that read chains. The last test
// needs real images and is skipped without them.
class CliRom : public CliFolder {
  protected:
    // The demo chains as sp_NAME.lpc in words/.
    void put_words() {
        // Call this once per test: copy_file throws when its target already exists.
        fs::create_directory(dir / "words");
        for (const char* n : {"hello", "ready", "numbers"})
            fs::copy_file(fs::path(BRANTHOLM_LPC) / (std::string(n) + ".lpc"), dir / "words" / ("sp_" + std::string(n) + ".lpc"));
    }
    // Short chains a TI-99 word can hold (255 bytes at most): `frames` voiced frames.
    void put_short(const std::string& name, int frames, int energy) {
        // With a 6-bit pitch a voiced frame takes 4 + 1 + 6 + 39 = 50 bits and the stop code 4. So
        // 6 frames make 304 bits, 38 bytes, and 40 frames is the most that fits in 255 bytes.
        std::string text;
        for (int i = 1; i <= frames; i++) {
            char row[96];
            // The pitch column changes from row to row: 31 for frame 1, 38 for frame 8, 30 for
            // frame 9. A row is 65 characters, so it fits the buffer.
            std::snprintf(row, sizeof row, " %03d    %02d     _    %02d    12  25  07  08  09  10  11  03  04  05\n", i,
                          energy, 30 + i % 9);
            text += row;
        }
        // The closing row, energy 15, is the stop code; without it the chain would run out
        // unfinished.
        put(name + ".frames", text + " 999    15\n");
        // A failed ASSERT leaves only this helper, and the test that called it goes on.
        ASSERT_EQ(run("convert " + name + ".frames " + name + ".lpc").status, 0);
    }
    // The three lengths differ (38, 57 and 76 bytes), so a listing that mixes up two words shows
    // it.
    void put_short_words() {
        put_short("hi", 6, 9);
        put_short("ready", 9, 11);
        put_short("one", 12, 7);
    }
};

}  // namespace

TEST_F(CliRom, BuildListAndInfoOfEachLayout) {
    put_words();
    put_short_words();
    // ti99 names are upper case: a list names them.
    put("ti.list", "# name = file\nHELLO = hi.lpc\nREADY = ready.lpc\nONE = one.lpc\n\nWON = one.lpc\n");
    Result r = run("rom build --layout ti99 --host-view ti.rom ti.list");
    ASSERT_EQ(r.status, 0) << r.err;
    // ONE and WON both name one.lpc, so four names need three blocks.
    EXPECT_NE(r.err.find("ti.rom: ti99 image of 4 words (3 blocks of data)"), std::string::npos) << r.err;
    EXPECT_EQ(fs::file_size(dir / "ti.rom"), 32768u);
    r = run("rom info ti.rom");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("layout: ti99 (TI-99/4A), host view"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("chip: tms5200\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("words: 4 names, 3 blocks of data\n"), std::string::npos) << r.out;
    r = run("rom list ti.rom");
    ASSERT_EQ(r.status, 0) << r.err;
    // Name order; ONE and WON one block.
    EXPECT_NE(r.out.find("     38    0.175  HELLO\n"), std::string::npos) << r.out;
    // 12 frames are 604 bits, rounded up to 76 bytes. The time counts the stop frame too: 13
    // frames of 25 ms are 0.325 s.
    EXPECT_NE(r.out.find("     76    0.325  ONE  (WON)\n"), std::string::npos) << r.out;
    EXPECT_LT(r.out.find("HELLO"), r.out.find("READY"));

    // A folder: its files by name, the shared prefix "sp_" dropped.
    r = run("rom build --layout acorn ac.rom words");
    ASSERT_EQ(r.status, 0) << r.err;
    r = run("rom list ac.rom");
    EXPECT_NE(r.out.find("  127  hello  ("), std::string::npos) << r.out;
    // The folder's files sort as hello, numbers, ready, which leaves 128 for numbers.
    EXPECT_NE(r.out.find("  129  ready\n"), std::string::npos) << r.out;
    r = run("rom build --layout indexed --keep-names --size 4k ix.rom words/sp_ready.lpc words/sp_hello.lpc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(fs::file_size(dir / "ix.rom"), 4096u);
    r = run("rom list ix.rom");
    // 33 characters are exactly the first line with its break, so this also checks that nothing is
    // printed before it.
    EXPECT_EQ(r.out.substr(0, 33), "0x0006    361    2.375  1  mot 1\n") << r.out;
}

TEST_F(CliRom, TheChainCommandsReadAnImagesWordsInItsChip) {
    put_short_words();
    put("ti.list", "HELLO = hi.lpc\nONE = one.lpc\nWON = one.lpc\n");
    // No --layout here: ti99 is the default, so the names in the list must be upper case.
    ASSERT_EQ(run("rom build ti.rom ti.list").status, 0);
    Result r = run("words ti.rom");
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole output is compared, so an extra line or a separate entry for WON fails.
    EXPECT_EQ(r.out, "HELLO     38      6    0.175\nONE       76     12    0.325  (WON)\n");
    // --word finds a block by any of its names; the chain is the source file's bytes.
    r = run("convert --word WON ti.rom won.lpc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(get("won.lpc"), get("one.lpc"));
    r = run("convert --all ti.rom --to c all.c");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(get("all.c").find("HELLO[]"), std::string::npos);
    // The image's chip unless --chip says: the frame text names tms5200.
    ASSERT_EQ(run("convert --word HELLO ti.rom hello.frames").status, 0);
    EXPECT_NE(get("hello.frames").find("tms5200"), std::string::npos) << get("hello.frames");
    ASSERT_EQ(run("convert --word HELLO --chip tms5220 ti.rom hello2.frames").status, 0);
    // --chip must win over the image's own chip, so its name may not appear in the text.
    EXPECT_EQ(get("hello2.frames").find("tms5200"), std::string::npos);
    r = run("render --word HELLO ti.rom hello.wav");
    ASSERT_EQ(r.status, 0) << r.err;
    // Six frames and the stop frame, at 200 samples each; the file must have more bytes than that.
    EXPECT_GT(fs::file_size(dir / "hello.wav"), 7u * 200);
    r = run("check --all ti.rom");
    EXPECT_NE(r.out.find("HELLO: "), std::string::npos) << r.out << r.err;
}

TEST_F(CliRom, RefusalsWriteNothingAndSayWhy) {
    put_words();
    // The build cases all aim at this file, so its content shows whether a refused build touched
    // its output.
    put("old.rom", "kept");
    put("five.hex", "02 00\n");  // a chain that runs out without a stop code
    struct Case { std::string args; std::string says; };
    // The first case fails on the default ti99 layout, where the lower-case name "hello", left
    // once "sp_" is dropped, is not allowed. The fourth gives the folder ten times to overfill 4k.
    for (const Case& c : std::vector<Case>{
             {"rom build old.rom words", "\"hello\": a TI-99 name is 1 to 255 characters"},
             {"rom build --layout acorn --size 32k old.rom words", "at most 16k"},
             {"rom build --size 12k old.rom words", "--size 12k: a VSM image is 4k or a multiple of 16k"},
             {"rom build --layout plain --size 4k old.rom words words words words words words words words words words",
              "does not fit"},
             {"rom build --layout indexed old.rom five.hex", "no stop code"},
             {"rom build --layout indexed old.rom missing.lpc", "missing.lpc"},
             {"rom info words/sp_hello.lpc", "not a speech ROM image"},
         }) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << c.args << ": " << r.err;
        // EXPECT_TRUE on the comparison keeps a whole binary image out of the failure message.
        EXPECT_TRUE(get("old.rom") == "kept") << c.args;
    }
}

TEST_F(CliRom, TheRealImagesListEveryRecord) {
    const char* root = std::getenv("BRANTHOLM_REALDATA");
    // The variable may be unset, and an fs::path must not be made from a null pointer.
    const fs::path ti99 = root ? fs::path(root) / "roms/ti99_cd2325a_cd2326a.bin" : fs::path();
    if (!root || !fs::exists(ti99)) GTEST_SKIP() << "no real images here";
    Result r = run("rom info '" + ti99.string() + "'");
    EXPECT_NE(r.out.find("size: 32768 bytes, CRC32 37c95626\n"), std::string::npos) << r.out;
    r = run("rom list '" + ti99.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // One line per record, so counting line breaks counts the records.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 339);
    EXPECT_NE(r.out.find("0x351A     87    0.625  HELLO\n"), std::string::npos);
    // The word "2" comes first, and its three other names share the same block.
    EXPECT_NE(r.out.find("  2  (TO, TOO, TWO)\n"), std::string::npos);
    // Rebuilt from its chain files, the console's words come back.
    r = run("rom build built.rom '" + (fs::path(root) / "ti99").string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The name comes from the file spt_TEXAS_INSTRUMENTS.lpc: the shared prefix is dropped and the
    // underscore becomes a space, hence the quotes for the shell.
    r = run("convert --word 'TEXAS INSTRUMENTS' built.rom ti.lpc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(get("ti.lpc"), slurp(fs::path(root) / "ti99/spt_TEXAS_INSTRUMENTS.lpc"));
}
