// SPDX-License-Identifier: GPL-3.0-or-later
#include <chrono>
#include <cstdlib>

#include "chain/chain_file_io.h"
#include "tests/editor/editor_fixture.h"

namespace {

// The list as the chain core makes it from `bytes`.
std::vector<std::string> expected_lines(const std::string& bytes) {
    // This overwrites the global path, chain and table and does not put them back, unlike
    // encoded(). Call it before load(), which then replaces what it left. The bytes must fit in
    // the chain buffer, as the copy does not check.
    std::strcpy(chain_path, "expected");
    std::memcpy(chain_buffer.bytes, bytes.data(), bytes.size());
    chain_buffer.chain_length = static_cast<int32_t>(bytes.size());
    chain_parse_all(ChipId::tms5220);
    std::vector<std::string> out;
    char line[FRAME_ROW_SIZE];
    for (int i = 0; i < frame_table.frame_count; i++) {
        frame_list_line(i, line);
        out.emplace_back(line);
    }
    // The end line is not counted in frame_count, so N frames give N + 1 lines.
    frame_end_line(line);
    out.emplace_back(line);
    return out;
}

// An absent file gives an empty string, which the caller turns into a skipped test.
std::string real_chain(const char* name) {
    fs::path p = fs::path(BRANTHOLM_REALDATA) / "ti99" / name;
    return fs::exists(p) ? slurp(p) : std::string();
}

}  // namespace

TEST_F(Editor, BrowseAndLoadListTheChain) {
    // The two zero bytes come after the stop code. Read as frames they would be silence lines, so
    // the two-line list below shows that parsing ends at the stop. The length argument is needed
    // because a plain literal would end at its first zero.
    std::string path = put("voiced.lpc", VOICED_CHAIN + std::string("\x00\x00", 2));
    browse(path);
    EXPECT_EQ(ui_text(dlg, ID_PATH), path);
    EXPECT_TRUE(lines().empty());  // nothing is loaded yet
    ui_click(dlg, ID_LOAD);
    EXPECT_EQ(lines(), (std::vector<std::string>{VOICED_LINE, " 002    15"}));
    EXPECT_TRUE(ui_has_focus(dlg, ID_FRAME_LIST));
    // The fields are read only after the pending events have run.
    ui_wait(5);
    EXPECT_EQ(fields(), (std::vector<std::string>{"001", "09", "_", "40", "12", "25", "07", "08", "09", "10",
                                                  "11", "03", "04", "05"}));
    // The end line shows its number and 15, nothing else.
    select(1);
    EXPECT_EQ(fields(), (std::vector<std::string>{"002", "15", "", "", "", "", "", "", "", "", "", "", "", ""}));
}

TEST_F(Editor, ARealChainListsAsTheCoreParsesIt) {
    std::string bytes = real_chain("spt_HELLO.lpc");
    if (bytes.empty()) GTEST_SKIP() << "no real chains here";
    // Taken before load(), since expected_lines works in the same globals that the load fills.
    std::vector<std::string> expected = expected_lines(bytes);
    load(put("hello.lpc", bytes));
    EXPECT_EQ(lines(), expected);
    // Line 0 is selected and in view, although every added line scrolled to the bottom.
    EXPECT_EQ(SendMessageA(list_box, LB_GETCURSEL, 0, 0), 0);
    EXPECT_EQ(ui_list_top(dlg, ID_FRAME_LIST), 0);
    select(3);
    EXPECT_EQ(ui_text(dlg, ID_FRAME_NUMBER), "004");
    // Columns 8 and 62 of the list line hold the energy and k10, so the fields are checked against
    // the parsed row itself.
    EXPECT_EQ(ui_text(dlg, ID_ENERGY), expected[3].substr(8, 2));
    EXPECT_EQ(ui_text(dlg, ID_K_BASE + 10), expected[3].substr(62, 2));
}

TEST_F(Editor, AppendJoinsTwoChainsWithOneEndLine) {
    // The first chain ends with its stop code and two more bytes. Append has to drop both, or the
    // parse of the joined chain would stop before the second one's frame.
    std::string a = put("a.lpc", encoded({make_frame(0, 0, 0), make_frame(5, 1, 20)}) + std::string("\x12\x34", 2));
    std::string b = put("b.lpc", VOICED_CHAIN);
    load(a);
    browse(b);
    ui_click(dlg, ID_APPEND);
    std::vector<std::string> l = lines();
    // Two frames from the first file, one from the second, and a single end line.
    ASSERT_EQ(l.size(), 4u);
    // Only the number changes, from 001 to 003; from column 4 on the row is the same as when
    // loaded alone.
    EXPECT_EQ(l[2], " 003" + std::string(VOICED_LINE).substr(4));
    EXPECT_EQ(l[3], " 004    15");
    // The bytes are the re-encoded join: one stop code at the end.
    EXPECT_EQ(chain(), encoded({make_frame(0, 0, 0), make_frame(5, 1, 20), make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5})}));
}

TEST_F(Editor, SaveWritesTheBytesOnYesAndNothingOnNo) {
    // The extra bytes tell the two kinds of save apart: an untouched chain is written as loaded,
    // with them, while an edited one is written as re-encoded, without them.
    std::string loaded = VOICED_CHAIN + std::string("\x00\x07", 2);
    std::string path = put("a.lpc", loaded);
    load(path);
    std::string copy = (dir / "copy.lpc").string();
    // Load then Save: the loaded bytes unchanged, trailing bytes included.
    ui_answer_chooser(copy);
    // Save opens the chooser first and the question second, and the answers are queued in that
    // order.
    ui_answer_box("Oui");
    ui_click(dlg, ID_SAVE);
    EXPECT_EQ(slurp(copy), loaded);
    ASSERT_EQ(ui_boxes().size(), 1u);
    EXPECT_EQ(ui_boxes()[0].caption, "Enregistrement chaîne LPC");
    EXPECT_EQ(ui_boxes()[0].text, copy + "\nSi ce fichier existe, il sera écrasé, sinon il sera créé."
                                          "\nVoulez-vous enregistrer la chaîne LPC ?");
    // After an edit the saved bytes are the re-encoded chain; No writes nothing.
    ui_click(dlg, ID_ENERGY_DOWN);
    ui_answer_chooser(copy);
    ui_answer_box("Non");
    ui_click(dlg, ID_SAVE);
    // The file still holds what the first save wrote, not the edited chain.
    EXPECT_EQ(slurp(copy), loaded);
    ui_answer_chooser(copy);
    ui_answer_box("Oui");
    ui_click(dlg, ID_SAVE);
    EXPECT_EQ(slurp(copy), encoded({make_frame(8, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5})}));
}

TEST_F(Editor, CancellingTheChooserDuringSaveKeepsThePathAndStillAsks) {
    std::string path = put("a.lpc", VOICED_CHAIN);
    load(path);
    // An empty answer stands for Cancel. The save goes on with the current path, so the question
    // must name that path, and Yes writes there.
    ui_answer_chooser("");
    ui_answer_box("Oui");
    ui_click(dlg, ID_SAVE);
    EXPECT_EQ(std::string(chain_path), path);
    EXPECT_EQ(ui_text(dlg, ID_PATH), path);
    ASSERT_EQ(ui_boxes().size(), 1u);
    EXPECT_EQ(ui_boxes()[0].text.substr(0, path.size()), path);
    EXPECT_EQ(slurp(path), VOICED_CHAIN);
}

TEST_F(Editor, ALoadThatFailsChangesNothingAndSaysWhy) {
    std::string path = put("a.lpc", VOICED_CHAIN);
    load(path);
    std::string missing = (dir / "gone.lpc").string();
    // Browse only sets the path, so it accepts a file that does not exist; the failure comes when
    // Load reads it.
    browse(missing);
    ui_answer_box("OK");
    ui_click(dlg, ID_LOAD);
    ASSERT_EQ(ui_boxes().size(), 1u);
    EXPECT_EQ(ui_boxes()[0].caption, "Erreur");
    EXPECT_EQ(ui_boxes()[0].text, "Impossible de lire le fichier\n" + missing + "\nAucun fichier ou dossier de ce nom");
    EXPECT_EQ(lines(), (std::vector<std::string>{VOICED_LINE, " 002    15"}));
    EXPECT_EQ(chain(), VOICED_CHAIN);
    // Append of a file that cannot be read adds nothing.
    ui_answer_box("OK");
    // The path box still names the missing file, so Append fails on the same one and needs an
    // answer of its own.
    ui_click(dlg, ID_APPEND);
    EXPECT_EQ(lines().size(), 2u);
}

TEST_F(Editor, ASaveThatFailsLeavesTheOldFileAndSaysWhy) {
    std::string path = put("a.lpc", VOICED_CHAIN);
    load(path);
    std::string nowhere = (dir / "no-such-folder" / "x.lpc").string();
    ui_answer_chooser(nowhere);
    ui_answer_box("Oui");
    // Two boxes come up here, the question and then the error, so two answers are queued.
    ui_answer_box("OK");
    ui_click(dlg, ID_SAVE);
    ASSERT_EQ(ui_boxes().size(), 2u);
    EXPECT_EQ(ui_boxes()[1].caption, "Erreur");
    EXPECT_EQ(ui_boxes()[1].text, "Impossible d'enregistrer le fichier\n" + nowhere + "\nAucun fichier ou dossier de ce nom");
    // The folder on the way to the target does not exist either, and the save must not create it.
    EXPECT_FALSE(fs::exists(nowhere));
}

TEST_F(Editor, AFileOver64KIsLoadedUpTo64KWithAWarning) {
    std::string path = put("big.lpc", std::string(70000, '\0'));
    // The steps of load() are written out here so that the clock covers only the click on Load.
    browse(path);
    ui_answer_box("OK");
    auto start = std::chrono::steady_clock::now();
    ui_click(dlg, ID_LOAD);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(chain_buffer.chain_length, 65536);
    ASSERT_EQ(ui_boxes().size(), 1u);
    EXPECT_EQ(ui_boxes()[0].text, path + "\nLe fichier fait 70000 octets : seuls les 65536 premiers sont lus.");
    std::vector<std::string> l = lines();
    // A silence frame takes 4 bits, so the 65536 bytes read could give 131072 frames. The table
    // stops at 65536 rows, and the end line makes 65537 lines.
    ASSERT_EQ(l.size(), 65537u);
    // A five-digit number takes up some of the spaces after it, so the energy stays at column 8.
    EXPECT_EQ(l[65535].substr(0, 10), " 65536  00");
    EXPECT_EQ(l[65536], " 65537  15");
    EXPECT_LT(seconds, 5.0);  // a generous bound; the speed itself is in the benchmark
    select(65536);
    EXPECT_EQ(ui_text(dlg, ID_FRAME_NUMBER), "65537");
    EXPECT_EQ(ui_text(dlg, ID_ENERGY), "15");
}

TEST_F(Editor, TheChooserOpensInTheChainFolderAndFollowsThePath) {
    std::string path = put("a.lpc", VOICED_CHAIN);
    // Written straight into the global, in place of the folder SetUp worked out from the working
    // directory.
    std::strcpy(chain_folder, dir.c_str());
    browse(path);
    ASSERT_EQ(ui_choosers().size(), 1u);
    EXPECT_EQ(ui_choosers()[0].directory, dir.string());
    EXPECT_EQ(ui_choosers()[0].selected, "");
    EXPECT_EQ(std::string(chain_folder), dir.string());
    // A cancelled Browse changes nothing: the path, the folder and the chain stay.
    ui_click(dlg, ID_LOAD);
    std::vector<std::string> shown = lines();
    // An empty answer cancels the chooser; the second Load then has to read the same file and list
    // the same lines.
    browse("");
    EXPECT_EQ(std::string(chain_path), path);
    EXPECT_EQ(std::string(chain_folder), dir.string());
    EXPECT_EQ(ui_text(dlg, ID_PATH), path);
    ui_click(dlg, ID_LOAD);
    EXPECT_EQ(lines(), shown);
}

// The folder is worked out from the working directory's text: from x/bin/debug everything from
// "bin" on is cut and "lpc" added, giving x/lpc. A path that already contains "lpc" is kept as it
// is, and one with neither just gets "lpc" added.
TEST(DefaultChainFolder, CutsBinAndAddsLpc) {
    char tmpl[] = "/tmp/brantholm-cwd-XXXXXX";
    fs::path root = ::mkdtemp(tmpl);
    struct Case {
        fs::path cwd, folder;
    } cases[] = {
        {root / "x" / "bin", root / "x" / "lpc"},
        {root / "x" / "bin" / "debug", root / "x" / "lpc"},
        {root / "x", root / "x" / "lpc"},
        {root / "lpc" / "words", root / "lpc" / "words"},
        {root / "Bin", root / "Bin" / "lpc"},  // the searches are case-sensitive
    };
    // The working directory belongs to the whole process. It is put back before the tree is
    // removed, or later tests would run in a deleted folder.
    fs::path before = fs::current_path();
    for (const Case& c : cases) {
        fs::create_directories(c.cwd);
        fs::current_path(c.cwd);
        default_chain_folder();
        EXPECT_EQ(std::string(chain_folder), c.folder.string()) << c.cwd;
    }
    fs::current_path(before);
    fs::remove_all(root);
}

// The program files are never created, so the answer can depend only on the path given and on the
// folders that exist.
TEST(InstalledChainFolder, FindsShareBesideBin) {
    TempDir tmp;
    fs::path prefix = tmp.path / "usr";
    fs::create_directories(prefix / "bin");
    fs::create_directories(prefix / "share" / "brantholm" / "lpc");
    fs::create_directories(tmp.path / "opt" / "bin");
    fs::create_directories(tmp.path / "file" / "bin");
    fs::create_directories(tmp.path / "file" / "share" / "brantholm");
    std::ofstream(tmp.path / "file" / "share" / "brantholm" / "lpc") << "not a folder";
    // usr/lib sits beside the same share folder as usr/bin, so the "lib" case can fail only
    // because of its folder name.
    fs::create_directories(tmp.path / "usr" / "lib");
    struct Case {
        fs::path program;
        bool found;
    } cases[] = {
        {prefix / "bin" / "brantholm", true},
        {tmp.path / "opt" / "bin" / "brantholm", false},      // nothing installed beside it
        {tmp.path / "file" / "bin" / "brantholm", false},     // share/brantholm/lpc is a file
        {prefix / "lib" / "brantholm", false},                // not in a bin folder
        {prefix / "sbin" / "brantholm", false},               // "bin" must be the whole name
        {"brantholm", false},
    };
    for (const Case& c : cases) {
        // The marker text shows that the buffer is left alone when nothing is found.
        char folder[CHAIN_PATH_SIZE] = "unchanged";
        EXPECT_EQ(installed_chain_folder(c.program.c_str(), folder), c.found) << c.program;
        EXPECT_EQ(std::string(folder), c.found ? (prefix / "share" / "brantholm" / "lpc").string() : "unchanged")
            << c.program;
    }
}

TEST_F(Editor, ATextThatNoFormatReadsIsRefusedWithTheClosestFormatAndItsLine) {
    // The first two lines read as hex bytes and the third does not, hence "ligne 3" in the
    // message.
    std::string hex = put("notes.txt", "12 34\nab cd\nThe end\n");
    std::string c = put("broken.c", "const unsigned char w[] = {\n0x01, 0x02,\n0x03, zz\n};\n");
    load(put("a.lpc", VOICED_CHAIN));
    // filter is the format picked in the chooser, empty for none; text is the whole message
    // expected. With no format picked, the closest one is named with its failing line.
    struct Case {
        std::string path, filter, text;
    } cases[] = {
        {hex, "",
         "Aucun format ne lit ce fichier\n" + hex + "\nLe format le plus proche, Texte hexadécimal, échoue à la ligne 3."},
        {c, "", "Aucun format ne lit ce fichier\n" + c + "\nLe format le plus proche, Tableau C/C++, échoue à la ligne 1."},
        // A format the user chose is named as the one that does not read it.
        {hex, "Texte hexadécimal",
         "Impossible de lire le fichier dans ce format\n" + hex +
             ": line 3: \"The\" is not a byte of one or two hex digits (read as hex text)"},
    };
    for (const Case& k : cases) {
        // Cleared each time round, so that the count of one below belongs to this case alone.
        ui_boxes().clear();
        if (k.filter.empty())
            ui_answer_chooser(k.path);
        else
            ui_answer_chooser_filter(k.path, k.filter);
        ui_click(dlg, ID_BROWSE);
        // Queued after Browse, because the box belongs to Load.
        ui_answer_box("OK");
        ui_click(dlg, ID_LOAD);
        ASSERT_EQ(ui_boxes().size(), 1u) << k.path;
        EXPECT_EQ(ui_boxes()[0].caption, "Erreur");
        EXPECT_EQ(ui_boxes()[0].text, k.text);
        // The chain loaded before the loop must survive each refusal.
        EXPECT_EQ(chain(), VOICED_CHAIN) << k.path;
    }
}
