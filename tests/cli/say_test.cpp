// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli say and voices.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <sys/wait.h>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Checks speech made from text by running brantholm-cli through the shell in a temporary folder.
// run() returns the exit status with both output texts, and put() supplies word lists or files
// that must survive. Chains that were written are read back with the info command, either through
// expect_chain() or through counts_of(), which rebuilds the summary line from what info prints.
// The refusal tests compare the folder's file list or old contents to show that nothing was
// written.
struct Result {
    int status;
    std::string out, err;
};

class Say : public ::testing::Test {
  protected:
    // Must stay declared before dir, which refers to its path: members are initialised in the
    // order of their declaration.
    TempDir temp;
    const fs::path& dir = temp.path;

    void put(const std::string& name, const std::string& bytes) {
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before run() starts the program. Binary mode keeps "\r\n" as given.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }

    // Runs brantholm-cli with `args` (shell words) in the temporary folder.
    Result run(const std::string& args) {
        // The folder is quoted but args is not, so the shell splits it and a caller must quote a
        // phrase itself. Input comes from /dev/null: a command that reads it meets the end at once
        // instead of waiting.
        std::string cmd = "cd '" + dir.string() + "' && '" BRANTHOLM_CLI "' " + args +
                          " </dev/null >stdout.txt 2>stderr.txt";
        int status = std::system(cmd.c_str());
        // The status is -1 when the shell did not exit normally. A program killed by a signal
        // usually shows as the shell's 128 plus the signal number, so a test that expects exactly
        // 1 also rules out a crash.
        Result r{WIFEXITED(status) ? WEXITSTATUS(status) : -1, slurp(dir / "stdout.txt"), slurp(dir / "stderr.txt")};
        // The captured texts are removed so that files_in(dir) sees just what the test and the
        // program left there.
        fs::remove(dir / "stdout.txt");
        fs::remove(dir / "stderr.txt");
        return r;
    }

    // The chain in `file` is whole: frames, then its stop code inside the bytes.
    void expect_chain(const std::string& file) {
        // The argument goes into the command line as it is, so it may carry options, as in
        // "vocab.py --word hello".
        Result info = run("info " + file);
        ASSERT_EQ(info.status, 0) << info.err;
        EXPECT_NE(info.out.find("stop code: in the file"), std::string::npos) << file << "\n" << info.out;
        EXPECT_NE(info.out.find("bytes after stop code: 0"), std::string::npos) << info.out;
        // At least one frame must be voiced. The leading line break keeps "unvoiced: 0" from
        // matching.
        EXPECT_EQ(info.out.find("\nvoiced: 0\n"), std::string::npos) << info.out;
    }

    std::vector<std::string> files_in(const fs::path& folder) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
        // A directory iterator gives no fixed order; sorting lets the tests compare with a literal
        // list. Folders inside are listed by name too, but not entered.
        std::sort(names.begin(), names.end());
        return names;
    }
};

}  // namespace

TEST_F(Say, EnglishAndFrenchPhrasesGiveChainsThatGrowWithTheText) {
    struct Case {
        const char* voice;
        const char* shorter;
        const char* longer;
    } cases[] = {
        {"en-us", "seven", "seven hundred and seventy seven"},
        {"fr+f3", "sept", "sept cent soixante-dix-sept"},
    };
    for (const Case& c : cases) {
        Result a = run(std::string("say '") + c.shorter + "' short.lpc --voice " + c.voice);
        ASSERT_EQ(a.status, 0) << a.err;
        EXPECT_NE(a.err.find(" frames ("), std::string::npos) << a.err;
        // The longer phrase also takes the speed, pitch and trim options, so these are tried with
        // both voices.
        Result b = run(std::string("say '") + c.longer + "' long.lpc --speed 150 --pitch 40 --trim --voice " + c.voice);
        ASSERT_EQ(b.status, 0) << b.err;
        expect_chain("short.lpc");
        expect_chain("long.lpc");
        // Both files are written again for each voice, so the sizes compared belong to the same
        // one.
        const auto shorter = fs::file_size(dir / "short.lpc"), longer = fs::file_size(dir / "long.lpc");
        EXPECT_GT(shorter, 30u) << c.voice;  // "sept": 14 frames, most of them repeats
        EXPECT_GT(longer, shorter * 2) << c.voice;
    }
    // For another chip, and a chip that is not one.
    Result chip = run("say 'seven' chip.lpc --chip tms5100");
    EXPECT_EQ(chip.status, 0) << chip.err;
    EXPECT_GT(fs::file_size(dir / "chip.lpc"), 40u);
    chip = run("say 'seven' chip.frames --chip tms5100");
    EXPECT_EQ(chip.status, 0) << chip.err;
    EXPECT_NE(slurp(dir / "chip.frames").find("# chip: tms5100\n"), std::string::npos);
    EXPECT_EQ(run("list chip.frames --chip tms5100").status, 0);
    Result bad = run("say 'seven' nochip.lpc --chip tms9999");
    EXPECT_NE(bad.status, 0);
    // The refusal must list the chips that exist; tms5110a stands for that list.
    EXPECT_NE(bad.err.find("tms5110a"), std::string::npos) << bad.err;
    EXPECT_FALSE(fs::exists(dir / "nochip.lpc"));
    // To standard output.
    Result piped = run("say 'seven' -");
    EXPECT_EQ(piped.status, 0) << piped.err;
    // The chain itself goes to standard output, so its size is taken from there; the summary goes
    // to standard error.
    EXPECT_GT(piped.out.size(), 40u);
}

TEST_F(Say, AnUnknownVoiceGivesTheListAndWritesNothing) {
    put("old.lpc", "keep");
    put("words.txt", "one\ntwo\n");
    // Four ways to fail: a new file, an existing one, a known language with an unknown variant,
    // and a whole list.
    for (const char* args : {"say hello new.lpc --voice xx", "say hello old.lpc --voice xx",
                             "say hello old.lpc --voice en+nosuch", "say --from-file words.txt --all out --voice xx"}) {
        Result r = run(args);
        EXPECT_EQ(r.status, 1) << args;
        EXPECT_NE(r.err.find("unknown voice"), std::string::npos) << r.err;
        // With "en+nosuch" the language is known, so the message must offer variants such as f3;
        // otherwise it must offer languages such as en-us.
        EXPECT_NE(r.err.find(std::string(args).find("nosuch") == std::string::npos ? "en-us" : "f3"),
                  std::string::npos)
            << r.err;
    }
    // Neither new.lpc nor the folder out may have appeared.
    EXPECT_EQ(files_in(dir), (std::vector<std::string>{"old.lpc", "words.txt"}));
    EXPECT_EQ(slurp(dir / "old.lpc"), "keep");
}

TEST_F(Say, FromFileMakesOneChainPerLineWithTheRightNames) {
    // Covers a Windows line end, an empty line, a line without a name, and a space before the
    // colon. "Good morning!" gets its name from its text: good_morning.
    put("words.txt", "hello: Hello there\r\n\nGood morning!\nfr_un : un\n");
    Result r = run("say --from-file words.txt --all out");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(files_in(dir / "out"), (std::vector<std::string>{"fr_un.lpc", "good_morning.lpc", "hello.lpc"}));
    for (const char* name : {"fr_un.lpc", "good_morning.lpc", "hello.lpc"}) expect_chain("out/" + std::string(name));
    EXPECT_GT(fs::file_size(dir / "out/good_morning.lpc"), fs::file_size(dir / "out/fr_un.lpc"));
    EXPECT_NE(r.err.find("line 3 (good_morning): "), std::string::npos) << r.err;

    // A list that fails anywhere writes nothing.
    struct Bad {
        const char* list;
        const char* message;
    } bad[] = {
        {"one\nOne!\n", "words.txt: line 2: the name \"one\" is already used on line 1"},
        {"one\nsilence: \x01\x02\nthree\n", "words.txt: line 2 (silence): the text says nothing"},
        {"\n\n", "words.txt: the list has no words"},
    };
    // In the first list "one" and "One!" give the same name. In the second the bad line stands
    // between two good ones, so writing line by line would already have left a file.
    for (const Bad& b : bad) {
        put("words.txt", b.list);
        Result failed = run("say --from-file words.txt --all new");
        EXPECT_EQ(failed.status, 1);
        EXPECT_NE(failed.err.find(b.message), std::string::npos) << failed.err;
        // Even the output folder must not be made.
        EXPECT_FALSE(fs::exists(dir / "new"));
    }
}

TEST_F(Say, ChainsAreWrittenInTheFormatOfOutOrTo) {
    Result r = run("say bonjour bonjour.ino --voice fr");
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string sketch = slurp(dir / "bonjour.ino");
    // The extension chooses the sketch format and the file's base name becomes the array's name.
    EXPECT_NE(sketch.find("const uint8_t bonjour[] PROGMEM = {"), std::string::npos) << sketch;
    // Read back, it is the one chain "bonjour", whole.
    Result words = run("words bonjour.ino");
    EXPECT_EQ(words.status, 0) << words.err;
    // rfind with position 0 looks just at the start, so the result is 0 when the output begins
    // with the name.
    EXPECT_EQ(words.out.rfind("bonjour", 0), 0u) << words.out;
    expect_chain("bonjour.ino");

    // --to takes precedence over the .txt extension, and --name over the name taken from the file.
    r = run("say 'good night' night.txt --to c --name spNIGHT");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(slurp(dir / "night.txt").find("spNIGHT[]"), std::string::npos);

    // A list into one vocabulary file, or a folder of files in a format.
    put("words.txt", "hello: Hello\nGood morning\n");
    r = run("say --from-file words.txt vocab.py");
    ASSERT_EQ(r.status, 0) << r.err;
    words = run("words vocab.py");
    EXPECT_NE(words.out.find("hello"), std::string::npos) << words.out;
    EXPECT_NE(words.out.find("good_morning"), std::string::npos) << words.out;
    // The file holds two chains, so each check has to say which one to read.
    for (const char* word : {"hello", "good_morning"}) expect_chain("vocab.py --word " + std::string(word));
    r = run("say --from-file words.txt --all hex --to hex");
    ASSERT_EQ(r.status, 0) << r.err;
    // --to sets the extension of the files in the folder as well as their content.
    EXPECT_EQ(files_in(dir / "hex"), (std::vector<std::string>{"good_morning.hex", "hello.hex"}));
    expect_chain("hex/hello.hex");
}

TEST_F(Say, ArgumentsThatDoNotGoTogetherAreRefused) {
    put("words.txt", "one\n");
    struct Case {
        const char* args;
        const char* message;
    } cases[] = {
        {"say hello", "say needs TEXT and OUT"},
        {"say --from-file words.txt", "--from-file needs --all OUTDIR"},
        {"say hello out.lpc --all dir", "--all needs --from-file WORDS"},
        {"say --from-file words.txt --all dir extra", "\"extra\" is one too many"},
        {"say --from-file words.txt words.lpc", "words.lpc: a bin file holds one chain"},
        {"say --from-file words.txt words.c --name foo", "--name names one chain"},
        {"say --from-file words.txt --all dir --name foo", "--name names one chain"},
        {"say hello out.lpc --to wav", "unknown format \"wav\""},
        {"say --from-file missing.txt --all dir", "missing.txt: No such file or directory"},
        {"say hello out.lpc --speed 20", "--speed"},
    };
    // The cases leave the exact status open and pin the message, which must name the argument at
    // fault.
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_NE(r.status, 0) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
    }
    // The one file left is the list itself: no out.lpc, and no folder called dir.
    EXPECT_EQ(files_in(dir), std::vector<std::string>{"words.txt"});
}

TEST_F(Say, VoicesListsLanguagesAndVariants) {
    Result r = run("voices");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("en-us en "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("English (America)"), std::string::npos);
    EXPECT_NE(r.out.find("fr-fr fr "), std::string::npos);
    EXPECT_NE(r.out.find(" f3 "), std::string::npos);
}

// The counts `info` gives for a chain file, as the summary line prints them.
std::string counts_of(const std::string& info) {
    // Finds a field at the start of a line, so that "voiced" does not match inside "unvoiced". The
    // 3 added to the name's length covers the line break, the colon and the space: for "voiced"
    // the number starts 9 characters on.
    auto field = [&](const std::string& name) {
        size_t at = info.find("\n" + name + ": ");
        // "frames" is looked up without a line break before it; minus 1 puts the position where
        // the break would be, so the same sum applies. If the text begins with it, the position
        // wraps round and adding 9 brings it back to 8.
        if (name == "frames") at = info.find("frames: ") - 1;
        return std::stoi(info.substr(at + name.size() + 3));
    };
    // Must match the program's summary to the character, line break included, as the tests compare
    // it whole.
    return std::to_string(field("frames")) + " frames (" + std::to_string(field("voiced")) + " voiced, " +
           std::to_string(field("unvoiced")) + " unvoiced, " + std::to_string(field("repeated")) + " repeated, " +
           std::to_string(field("silence")) + " silence), " + std::to_string(field("bytes")) + " bytes\n";
}

// The first line of `text`, with its line break.
static std::string first_line(const std::string& text) { return text.substr(0, text.find('\n') + 1); }

TEST_F(Say, TheSummaryCountsTheFramesWritten) {
    for (std::string args : {"'hello there, how are you' a.lpc", "'bonjour tout le monde' a.lpc --voice fr --trim",
                             "'seven hundred' a.lpc --chip tms5100"}) {
        Result r = run("say " + args);
        ASSERT_EQ(r.status, 0) << r.err;
        // The 5100 packs pitch in 5 bits rather than 6, so info must be told the chip or it would
        // misread the frames and count wrongly.
        Result info = run("info a.lpc" + std::string(args.find("tms5100") != std::string::npos ? " --chip tms5100" : ""));
        // The counts first; then the line that says whether the chain is clean on its target.
        EXPECT_EQ(first_line(r.err), counts_of(info.out)) << args;
        // The search starts after the first line, so the counts cannot satisfy it.
        EXPECT_NE(r.err.find(" on chip\n", first_line(r.err).size()), std::string::npos) << r.err;
    }
    // Recorded speech: the chain's own sound, encoded again.
    ASSERT_EQ(run("render a.lpc a.wav --chip tms5100").status, 0);
    // a.lpc is still the chain of the last pass, made for the tms5100, which is why it was
    // rendered with that chip. The new chain uses the default chip, so info needs no option below.
    Result r = run("encode a.wav b.lpc");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(first_line(r.err), counts_of(run("info b.lpc").out));
}

TEST_F(Say, AListIntoAFolderWritesEveryFileOrNone) {
    put("words.txt", "one: one\ntwo: two\nthree: three\n");
    // A folder with the file's name makes the write fail on the second of three words, after
    // one.lpc would have been handled.
    fs::create_directories(dir / "out" / "two.lpc");  // in the way of the second file
    put("out/one.lpc", "old one");
    Result r = run("say --from-file words.txt --all out");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("brantholm-cli: out/two.lpc: Is a directory\n"), std::string::npos) << r.err;
    // The first file comes before the failure in the list, yet it must keep its old content.
    EXPECT_EQ(slurp(dir / "out" / "one.lpc"), "old one");
    // Neither three.lpc nor a leftover temporary file may be there.
    EXPECT_EQ(files_in(dir / "out"), (std::vector<std::string>{"one.lpc", "two.lpc"}));
    fs::remove(dir / "out" / "two.lpc");
    // The same command now succeeds, which shows that the folder in the way was the sole cause.
    ASSERT_EQ(run("say --from-file words.txt --all out").status, 0);
    EXPECT_EQ(files_in(dir / "out"), (std::vector<std::string>{"one.lpc", "three.lpc", "two.lpc"}));
    EXPECT_NE(slurp(dir / "out" / "one.lpc"), "old one");
}
