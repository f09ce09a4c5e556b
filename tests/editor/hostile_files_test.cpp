// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's Load, Append and Save against files that are not what they should be.
#include "tests/support/small_disk.h"
#include "tests/editor/editor_fixture.h"

#include <sys/stat.h>
#include <sys/wait.h>

// Puts damaged, oversized, missing, replaced, held or unreadable files in the way of Load, Append
// and Save through the dialog. A refused read must leave the earlier chain listed and name the
// path, and a failed save must leave the target's old bytes. Several tests swap or lock the file
// between choosing it and reading it, so the order of those steps matters. Some need a mounted
// disk or a change of user and skip themselves where that cannot be done.
TEST_F(Editor, LoadTakesAnyFileOrSaysWhyNot) {
    struct Case {
        std::string name, bytes;
        bool make;
        std::string box;  // the start of the message shown, if any
        size_t lines;     // list lines afterwards (0: the previous chain's)
    } cases[] = {
        {"missing.lpc", "", false, "Impossible de lire le fichier\n", 0},
        {"folder", "", false, "Impossible de lire le fichier\n", 0},
        {"empty.lpc", "", true, "", 1},
        {"one.lpc", "\x05", true, "", 2},
        {"nostop.lpc", "\xa9\x30\xd3\x23\xab\x9d", true, "", 2},
        {"zeros.lpc", std::string(65536, '\0'), true, "", 65537},
        {"ones.lpc", std::string(65536, '\xff'), true, "", 1},
        {"big.lpc", std::string(70000, '\0'), true, "", 65537},
        {"voix d'été €.lpc", VOICED_CHAIN, true, "", 2},
    };
    std::string voiced = put("voiced.lpc", VOICED_CHAIN);
    for (const Case& c : cases) {
        // Each case starts from the same one-frame chain, so a refused load has known lines to
        // keep.
        load(voiced);
        // A folder cannot be chosen (the chooser opens it): here a chosen file has become
        // one by the time Load reads it.
        bool folder = c.name == "folder";
        std::string path = c.make || folder ? put(c.name, c.bytes) : (dir / c.name).string();
        // Boxes add up over the whole loop, so each case compares with the count before it.
        size_t boxes = ui_boxes().size();
        browse(path);
        if (folder) {
            fs::remove(path);
            fs::create_directory(path);
        }
        bool warned = c.bytes.size() > 65536;
        // An answer is queued only when a box is due; one left over would make TearDown fail.
        if (!c.box.empty() || warned) ui_answer_box("OK");
        ui_click(dlg, ID_LOAD);
        if (!c.box.empty()) {
            ASSERT_EQ(ui_boxes().size(), boxes + 1) << c.name;
            // rfind from position 0 tests for a prefix. The reason after the path is left out, as
            // it differs between the missing file and the folder.
            EXPECT_EQ(ui_boxes().back().text.rfind(c.box + path + "\n", 0), 0u) << ui_boxes().back().text;
            EXPECT_EQ(lines(), (std::vector<std::string>{VOICED_LINE, " 002    15"})) << c.name;
        } else {
            EXPECT_EQ(ui_boxes().size(), boxes + (warned ? 1 : 0)) << c.name;
            // A cut-off frame still counts: nostop.lpc has 48 bits of a 50-bit voiced frame and
            // gives one frame and the end line. In ones.lpc the first 4 bits are already the stop
            // code, so only the end line is listed.
            EXPECT_EQ(lines().size(), c.lines) << c.name;
        }
    }
    // The non-ASCII path is shown in the path box and opens.
    EXPECT_EQ(ui_text(dlg, ID_PATH), (dir / "voix d'été €.lpc").string());
}

TEST_F(Editor, AppendOfAFileThatCannotBeReadAddsNothing) {
    load(put("a.lpc", VOICED_CHAIN));
    std::string path = put("b.lpc", VOICED_CHAIN);
    browse(path);
    // Swapped only after the path was chosen, so that the failure happens in the read.
    fs::remove(path);
    fs::create_directory(path);
    ui_answer_box("OK");
    ui_click(dlg, ID_APPEND);
    EXPECT_EQ(lines(), (std::vector<std::string>{VOICED_LINE, " 002    15"}));
    EXPECT_EQ(ui_boxes().back().text.rfind("Impossible de lire le fichier\n", 0), 0u);
}

TEST_F(Editor, SavesThatCannotBeWrittenLeaveTheOldFile) {
    SmallDisk disk(64);
    if (!disk.ready) GTEST_SKIP() << "cannot mount a small file system here";
    fs::path old = disk.path / "chain.lpc";
    std::ofstream(old) << "old";
    load(put("zeros.lpc", std::string(32768, '\0')));  // 65,536 frames: 32,769 bytes to save
    {
        // Blocks are written until one fails or no space is left. The inner scope closes the
        // stream, while the file itself stays and keeps the disk full.
        std::ofstream filler(disk.path / "filler", std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) && fs::space(disk.path).available > 0) {
        }
    }
    // Only for saves that fail: the third answer is for the error box, and a save that worked
    // would leave it in the queue.
    auto save_to = [&](const fs::path& target) {
        ui_answer_chooser(target.string());
        ui_answer_box("Oui");
        ui_answer_box("OK");
        ui_click(dlg, ID_SAVE);
        return ui_boxes().back();
    };
    ui_click(dlg, ID_ENERGY_DOWN);  // an edit: the chain is re-encoded
    UiBox box = save_to(old);
    EXPECT_EQ(box.caption, "Erreur");
    EXPECT_EQ(box.text, "Impossible d'enregistrer le fichier\n" + old.string() + "\nPlus de place sur le disque");
    EXPECT_EQ(slurp(old), "old");
    // With the space free again, the next refusal can only come from the read-only mount.
    fs::remove(disk.path / "filler");
    ASSERT_TRUE(disk.make_read_only());
    box = save_to(old);
    EXPECT_EQ(box.text, "Impossible d'enregistrer le fichier\n" + old.string() + "\nSystème de fichiers en lecture seule");
    EXPECT_EQ(slurp(old), "old");
}

TEST_F(Editor, ASaveOverAFileHeldOpenReplacesItWhole) {
    std::string path = put("held.lpc", VOICED_CHAIN + std::string("\x00\x00", 2));
    load(path);
    // Opened before the save but read only after it. On Linux an open file keeps its old content
    // when another is renamed over it, so reading the old bytes shows the file was replaced and
    // not written in place.
    std::ifstream holder(path, std::ios::binary);
    ui_click(dlg, ID_ENERGY_UP);
    ui_answer_chooser(path);
    ui_answer_box("Oui");
    ui_click(dlg, ID_SAVE);
    EXPECT_EQ(slurp(path), chain());
    std::string seen{std::istreambuf_iterator<char>(holder), {}};
    EXPECT_EQ(seen, VOICED_CHAIN + std::string("\x00\x00", 2));
}

// File permissions do not bind root: as root the test runs itself again as "nobody".
TEST_F(Editor, AnUnreadableFileIsRefused) {
    if (::geteuid() == 0) {
        // Runs this same test in another process, where the user is not root and the code below is
        // reached. The string must match the suite and test names above.
        int status = rerun_unprivileged("Editor.AnUnreadableFileIsRefused");
        if (status == -1) GTEST_SKIP() << "nobody cannot run this test binary here";
        EXPECT_EQ(status, 0) << "the test failed when run as nobody";
        return;
    }
    std::string secret = put("secret.lpc", VOICED_CHAIN);
    ::chmod(secret.c_str(), 0000);
    // Loaded first, so that the refusal has a chain to leave untouched.
    load(put("a.lpc", VOICED_CHAIN));
    browse(secret);
    ui_answer_box("OK");
    ui_click(dlg, ID_LOAD);
    ASSERT_FALSE(ui_boxes().empty());
    EXPECT_EQ(ui_boxes().back().text, "Impossible de lire le fichier\n" + secret + "\nPermission refusée");
    EXPECT_EQ(lines(), (std::vector<std::string>{VOICED_LINE, " 002    15"}));
}
