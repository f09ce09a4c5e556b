// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli with chains in every format: words, convert, --word, --format, --reverse-bits.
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

// One voiced tms5220 frame and the stop code, with each byte read from its lowest bit. 0xa9 gives
// 1001 (energy 9), 0 (no repeat) and 101, the top half of pitch 40. The frame takes 50 bits and
// the stop code 1111 the next four, so 54 of the 56 bits are used; the two spare ones are set,
// which is why the last byte is 0xfe.
const std::string VOICED = "\xa9\x30\xd3\x23\xab\x9d\xfe";

// googletest builds a new fixture for each test, so each one starts in an empty folder. Within a
// test the files stay, and later commands may read or overwrite what earlier ones wrote.
class CliFormats : public CliFolder {
  protected:
    // Two words and a table that is not bytes.
    void put_vocabulary() {
        put("vocab.h",
            "// words\nconst uint8_t spHELLO[] PROGMEM = {0xa9,0x30,0xd3,0x23,0xab,0x9d,0xfe};\n"
            "const uint8_t spTWO[] PROGMEM = {0x90, 0x0a, 0x33, 0x3d,\n  0xb2, 0xda, 0xe9, 0xff, 0x00, 0x00};\n"
            "// const uint8_t spOLD[] = {0x01};\nconst int offsets[] = {0, 500};\n");
    }
};

}  // namespace

// The same chain in six spellings must give identical results. The comparison covers the whole
// output, so a command that printed its input's name or format would fail here.
TEST_F(CliFormats, EveryCommandReadsEveryFormat) {
    put("v.lpc", VOICED);
    put("v.hex", "a9 30 d3 23 ab 9d fe\n");
    put("v.txt", "0xA9,0x30,0xD3,0x23,0xAB,0x9D,0xFE");
    put("v.c", "const unsigned char v[] = {169, 48, 211, 35, 171, 157, 254};");
    put("v.py", "v = (0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d, 0xfe)\n");
    put("v.frames", " 001    09     _    40    12  25  07  08  09  10  11  03  04  05\n 002    15\n");
    const std::string commands[] = {"list", "info", "normalize FILE -", "render FILE out.wav"};
    // FILE marks where the input's name goes when it isn't the last argument; a command without it
    // gets the name appended.
    for (const std::string& command : commands) {
        auto with = [&](const std::string& file) {
            std::string c = command.find("FILE") == std::string::npos ? command + " " + file
                                                                     : command.substr(0, command.find("FILE")) + file +
                                                                           command.substr(command.find("FILE") + 4);
            Result r = run(c);
            EXPECT_EQ(r.status, 0) << c << r.err;
            EXPECT_EQ(r.err, "") << c;
            // render puts its result in out.wav, not on standard output, so the file's bytes are
            // added to what is compared. Each run overwrites it, which is why it is read at once.
            return r.out + (command.rfind("render", 0) == 0 ? get("out.wav") : "");
        };
        std::string expected = with("v.lpc");
        for (const char* file : {"v.hex", "v.txt", "v.c", "v.py", "v.frames"}) EXPECT_EQ(with(file), expected) << command << " " << file;
    }
}

TEST_F(CliFormats, WordsListsEveryChainInFileOrder) {
    put_vocabulary();
    Result r = run("words vocab.h");
    EXPECT_EQ(r.status, 0);
    // The columns are name, bytes, frames and seconds. The frame count leaves out the stop frame
    // but the duration includes it: at 0.025 s a frame, spHELLO's 1 + 1 frames last 0.050 s and
    // spTWO's 2 + 1 last 0.075 s.
    EXPECT_EQ(r.out, "spHELLO      7      1    0.050\nspTWO       10      2    0.075\n");
    EXPECT_EQ(r.err, "brantholm-cli: warning: vocab.h: offsets (line 6): the value 500 is over 255, so the array is not "
                     "bytes; left out\n");
    // The frame count and duration are those info gives.
    Result info = run("info vocab.h --word spTWO");
    EXPECT_NE(info.out.find("frames: 2\n"), std::string::npos);
    EXPECT_NE(info.out.find("duration at 8000 Hz: 0.075 s\n"), std::string::npos);
    EXPECT_NE(info.out.find("bytes after stop code: 2\n"), std::string::npos);
    // A raw file is one chain named after the file.
    put("spé cial.bin", VOICED);
    // The quotes are for the shell, as the name holds a space. The name is printed as it stands,
    // without its extension and not turned into an identifier.
    EXPECT_EQ(run("words 'spé cial.bin'").out, "spé cial      7      1    0.050\n");
}

TEST_F(CliFormats, AVocabularyWantsAWord) {
    put_vocabulary();
    Result r = run("list vocab.h");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("vocab.h holds 2 chains; pick one with --word NAME (brantholm-cli words vocab.h lists them)"),
              std::string::npos)
        << r.err;
    r = run("play vocab.h --word nothing");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no chain named \"nothing\" among its 2 chains"), std::string::npos) << r.err;
    // The case differs from spHELLO on purpose: --word finds a name whatever its case.
    EXPECT_EQ(run("list vocab.h --word sphello").out,
              " 001    09     _    40    12  25  07  08  09  10  11  03  04  05    |==================\n 002    15\n");
}

// Without --to the extension picks the format, and one that names no format, such as .data, gives
// raw bytes.
TEST_F(CliFormats, ConvertTakesTheFormatFromTheExtensionOrTo) {
    put_vocabulary();
    const struct {
        // An empty `to` leaves the option out. `starts` is compared as a prefix only, so a row
        // need not repeat the whole file; for the raw formats it is the complete chain.
        std::string out, to, starts;
    } cases[] = {
        {"w.lpc", "", VOICED},
        {"w.bin", "", VOICED},
        {"w.hex", "", "a9 30 d3 23 ab 9d fe\n"},
        {"w.txt", "", "a9 30 d3 23 ab 9d fe\n"},
        {"w.c", "", "// LPC speech data for the TMS5220, written by brantholm\n#include <stdint.h>\n"},
        {"w.h", "", "// LPC speech data"},
        {"w.cpp", "", "// LPC speech data"},
        {"w.ino", "", "// LPC speech data"},
        {"w.py", "", "# LPC speech data"},
        {"w.frames", "", "# brantholm frame text"},
        {"w.data", "", VOICED},
        {"w.lpc", "python", "# LPC speech data"},
    };
    for (const auto& c : cases) {
        // --to wins over the extension: the last row writes Python source into w.lpc, and the read
        // back below must then recognize it by its contents.
        Result r = run("convert vocab.h " + c.out + " --word spHELLO" + (c.to.empty() ? "" : " --to " + c.to));
        ASSERT_EQ(r.status, 0) << c.out << r.err;
        EXPECT_EQ(get(c.out).substr(0, c.starts.size()), c.starts) << c.out;
        // Whatever was written reads back as the same chain.
        EXPECT_EQ(run("convert " + c.out + " back.lpc").status, 0) << c.out;
        // Frame text holds no padding, so for w.frames this also requires the encoder to set the
        // two spare bits after the stop code; zeros there would end the chain in 0x3e, not 0xfe.
        EXPECT_EQ(get("back.lpc"), VOICED) << c.out;
    }
    // Reads the w.ino the loop left behind; without --name the array keeps the word's own name.
    EXPECT_NE(get("w.ino").find("const uint8_t spHELLO[] PROGMEM = {"), std::string::npos);
    ASSERT_EQ(run("convert vocab.h w.c --word spHELLO --name 'my word'").status, 0);
    // A space can't stand in a C identifier, so it becomes an underscore.
    EXPECT_NE(get("w.c").find("const uint8_t my_word[] PROGMEM = {\n    0xA9, 0x30, 0xD3, 0x23, 0xAB, 0x9D, 0xFE\n};\n"),
              std::string::npos)
        << get("w.c");
    // To raw, the bytes exactly as they stand, the two after the stop code too.
    ASSERT_EQ(run("convert vocab.h two.lpc --word spTWO").status, 0);
    // The length is given because the literal holds zero bytes, at which a plain conversion to
    // std::string would stop.
    EXPECT_EQ(get("two.lpc"), std::string("\x90\x0a\x33\x3d\xb2\xda\xe9\xff\x00\x00", 10));
    EXPECT_EQ(run("convert vocab.h w.hex").status, 1);
    EXPECT_NE(run("convert vocab.h w.hex --word spHELLO --to wav").status, 0);
}

// The input has three bytes after its stop code, so the result is compared with what normalize
// writes and not with n.lpc itself.
TEST_F(CliFormats, FrameTextConvertsToTheNormalizedChain) {
    put("n.lpc", std::string("\x90\x0a\x33\x3d\xb2\xda\xe9\xff\x00\x00\x12", 11));
    ASSERT_EQ(run("convert n.lpc n.frames").status, 0);
    ASSERT_EQ(run("normalize n.lpc normal.lpc").status, 0);
    Result r = run("convert n.frames back.lpc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(get("back.lpc"), get("normal.lpc"));
    EXPECT_EQ(run("list n.frames").out, run("list n.lpc").out);
}

TEST_F(CliFormats, ConvertAllWritesAFolderOrOneVocabularyFile) {
    put_vocabulary();
    // This must fail before the folder is made by the next command, which differs only in --all.
    ASSERT_EQ(run("convert vocab.h words").status, 1);  // two chains and no --all
    Result r = run("convert vocab.h words --all");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(get("words/spHELLO.lpc"), VOICED);
    // All ten bytes, the two after the stop code included: splitting a vocabulary doesn't trim its
    // words.
    EXPECT_EQ(get("words/spTWO.lpc").size(), 10u);
    ASSERT_EQ(run("convert vocab.h hexes --all --to hex").status, 0);
    EXPECT_EQ(get("hexes/spHELLO.hex"), "a9 30 d3 23 ab 9d fe\n");
    for (const char* out : {"all.c", "all.ino", "all.py"}) {
        ASSERT_EQ(run(std::string("convert vocab.h ") + out + " --all").status, 0) << out;
        EXPECT_EQ(run(std::string("words ") + out).out, "spHELLO      7      1    0.050\nspTWO       10      2    0.075\n")
            << out;
    }
    // A hex file has no place for names, so it can't hold several chains. One --name can't serve
    // two words either, and --all contradicts --word.
    EXPECT_EQ(run("convert vocab.h one.hex --all").status, 1);
    EXPECT_EQ(run("convert vocab.h all.c --all --name x").status, 1);
    EXPECT_NE(run("convert vocab.h all.c --all --word spTWO").status, 0);
}

TEST_F(CliFormats, FormatForcesTheReading) {
    // Without --format, a .lpc of hex digits is read as hex text, and a line says so.
    put("digits.lpc", "a9 30 d3 23 ab 9d fe\n");
    Result said = run("info digits.lpc");
    EXPECT_EQ(said.status, 0) << said.err;
    // Read as hex the file is 7 bytes; read raw it is 21: 14 digits, 6 spaces and the newline.
    EXPECT_NE(said.out.find("bytes: 7\n"), std::string::npos) << said.out;
    EXPECT_NE(said.err.find("digits.lpc: its name says raw bytes, but it holds only text: read as hex text"),
              std::string::npos)
        << said.err;
    said = run("info digits.lpc --format bin");
    EXPECT_NE(said.out.find("bytes: 21\n"), std::string::npos) << said.out;
    EXPECT_EQ(said.err, "");
    put("h.lpc", "a9 30 d3 23 ab 9d fe\n");
    EXPECT_NE(run("info h.lpc").out.find("bytes: 7\n"), std::string::npos);
    EXPECT_NE(run("info h.lpc --format bin").out.find("bytes: 21\n"), std::string::npos);
    Result r = run("info h.lpc --format python");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brantholm-cli: h.lpc: line 1: no list of numbers (read as Python source)\n");
    EXPECT_NE(run("info h.lpc --format nonsense").status, 0);
    // Plain text that reads as nothing is refused, naming the closest format and the line;
    // --format bin reads its bytes.
    put("broken.c", "const uint8_t w[] = {\n  0x01,\n  0x0G,\n};\n");
    r = run("info broken.c");
    EXPECT_EQ(r.status, 1);
    // The bad number 0x0G is on the third line of the file; only the place and the format are
    // checked, not the wording between them.
    EXPECT_NE(r.err.find("broken.c: line 3: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("(read as C source, the closest format)"), std::string::npos) << r.err;
    EXPECT_EQ(run("info broken.c --format bin").status, 0);
}

TEST_F(CliFormats, ABitReversedChainIsPointedOutAndReadWhenAsked) {
    std::string reversed;
    for (char c : VOICED + std::string("\x00\x00", 2)) {
        unsigned b = static_cast<unsigned char>(c), v = 0;
        // Bit i moves to bit 7 - i, so 0xa9 (10101001) becomes 0x95 (10010101), while the two zero
        // bytes at the end stay as they are.
        for (int i = 0; i < 8; i++) v |= ((b >> i) & 1u) << (7 - i);
        reversed += static_cast<char>(v);
    }
    put("r.lpc", reversed);
    Result r = run("info r.lpc");
    EXPECT_NE(r.err.find("warning: r.lpc does not end at a stop code as it stands, but does with the bit order of every "
                         "byte reversed; --reverse-bits reads it so"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(run("info r.lpc").out, r.out);  // nothing reversed unasked
    r = run("convert r.lpc fixed.lpc --reverse-bits");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // The zero bytes after the stop code come back too: --reverse-bits changes the order of bits,
    // not the length.
    EXPECT_EQ(get("fixed.lpc"), VOICED + std::string("\x00\x00", 2));
    put("v.lpc", VOICED);
    EXPECT_EQ(run("info v.lpc").err, "");
}

TEST_F(CliFormats, StandardInputAndOutput) {
    put("v.hex", "a9 30 d3 23 ab 9d fe\n");
    // run() ends its command with </dev/null, which would override <v.hex, so the command is built
    // here. Neither side has a name to go by: the input is recognized by its contents, --to gives
    // the output format, and the array is called chain.
    std::string cmd = "cd '" + dir.string() + "' && '" BRANTHOLM_CLI "' convert - - --to c <v.hex >o.txt";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_NE(get("o.txt").find("const uint8_t chain[] PROGMEM = {"), std::string::npos);
}

TEST_F(CliFormats, FrameTextOfAnotherChipWantsThatChip) {
    put("w.frames", "# brantholm frame text\n# chip: tms5100\n 1 9 _ 20 12 25 7 8 9 10 11 3 4 5\n");
    Result r = run("list w.frames");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "brantholm-cli: w.frames: frame text of a tms5100 chain; read it with --chip tms5100\n");
    r = run("list w.frames --chip tms5100");
    EXPECT_EQ(r.status, 0) << r.err;
    // The first 64 characters are the frame's number and its fields; the energy bar that follows
    // is left out of the comparison.
    EXPECT_EQ(r.out.substr(0, 64), " 001    09     _    20    12  25  07  08  09  10  11  03  04  05");
}

// A chain without a stop code: a player reading an array from flash plays on into what
// follows it. Written as C or Arduino, it gets the 0xFF bytes that complete its stop frame,
// unless --as-is; either way a warning says so. Other formats keep the bytes as they stand.
TEST_F(CliFormats, AChainWithoutAStopCodeGetsOneInTheFormatsAPlayerReads) {
    // Six bytes are 48 bits, two short of the voiced frame, so the end of K10 is missing as well.
    // An added 0xFF supplies those two bits as ones (K10 becomes 7, not 5), then the four of the
    // stop code and two spare: one byte is enough.
    const std::string open = VOICED.substr(0, 6);  // the stop code's field would begin in byte 6
    put("open.lpc", open);
    // Cuts "frames: N" out of what info prints. A failed run gives "?", which can't be mistaken
    // for a count.
    auto frames_of = [&](const std::string& file) {
        Result r = run("info " + file);
        size_t at = r.out.find("frames: ");
        return at == std::string::npos ? std::string("?") : r.out.substr(at, r.out.find('\n', at) - at);
    };
    const std::string played = frames_of("open.lpc");
    ASSERT_EQ(played, "frames: 1");
    const struct {
        std::string out, flags;
        bool completed;
    } cases[] = {
        {"w.ino", "", true}, {"w.h", "", true},   {"w.c", "", true}, {"w.ino", "--as-is", false},
        {"w.hex", "", false}, {"w.lpc", "", false}, {"w.py", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out + " " + c.flags);
        Result r = run("convert open.lpc " + c.out + " " + c.flags);
        ASSERT_EQ(r.status, 0) << r.err;
        // Not the same as `completed`: with --as-is an Arduino file still gets the warning, but no
        // byte.
        const bool player = c.out != "w.hex" && c.out != "w.lpc" && c.out != "w.py";
        EXPECT_EQ(r.err.find("no stop code") != std::string::npos, player) << r.err;
        EXPECT_EQ(r.err.find("1 byte 0xFF added") != std::string::npos, c.completed) << r.err;
        ASSERT_EQ(run("convert " + c.out + " back.lpc").status, 0);
        EXPECT_EQ(get("back.lpc"), c.completed ? open + "\xff" : open);
        // What an AVR plays: the array, then whatever the flash holds after it.
        put("flash.lpc", get("back.lpc") + std::string(32, '\0'));
        // With the stop code in place the zeros are never reached and the count stays 1. Without
        // it they supply the end of K10 and then read as silent frames, four bits each, so the
        // count grows.
        EXPECT_EQ(frames_of("flash.lpc") == played, c.completed);
    }
    // Several chains into one array file: each is completed and named.
    put("two.py", "a = [0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d]\nb = [0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d, 0xfe]\n");
    Result r = run("convert two.py both.h --all");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("both.h: a: the chain has no stop code"), std::string::npos) << r.err;
    // b ends in 0xfe, which already holds its stop code, so it must be neither named nor changed.
    EXPECT_EQ(r.err.find("both.h: b:"), std::string::npos) << r.err;
    EXPECT_NE(get("both.h").find("0xAB, 0x9D, 0xFF\n};\n"), std::string::npos) << get("both.h");
    // check says it, for one chain and for each word of --all.
    r = run("check open.lpc");
    EXPECT_NE(r.out.find("no stop code: a player reading on past the last byte"), std::string::npos) << r.out;
    put("done.lpc", open + "\xff");
    EXPECT_EQ(run("check done.lpc").out.find("no stop code"), std::string::npos);
    r = run("check two.py --all");
    // The note closes a's line, and b's follows with nothing between them.
    EXPECT_NE(r.out.find("; no stop code\nb: "), std::string::npos) << r.out;
}
