// SPDX-License-Identifier: GPL-3.0-or-later
// An in-place save killed halfway: the next start of the editor finishes it from the
// recovery copy and says so.
#include <csignal>

#include <sys/wait.h>

#include "chain/chain_file_io.h"
#include "tests/editor/editor_fixture.h"

namespace {

std::string target_path, old_text, new_text;

// Kills the writer once the file itself holds part of the new bytes and part of the old.
void kill_when_part_new(int) {
    std::string now = slurp(target_path);
    if (now != old_text && now != new_text) ::raise(SIGKILL);
}

// An in-place save of `new_text` over `old_text` in a child, killed halfway.
void kill_a_save_halfway() {
    pid_t pid = ::fork();
    if (pid == 0) {
        file_write_probe = {16, kill_when_part_new};
        char reason[FILE_REASON_SIZE];
        chain_file_write_in_place(target_path.c_str(), reinterpret_cast<const uint8_t*>(new_text.data()),
                                  static_cast<int>(new_text.size()), reason);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the write was never part new";
    std::string torn = slurp(target_path);
    ASSERT_NE(torn, old_text);
    ASSERT_NE(torn, new_text);
}

}  // namespace

TEST_F(Editor, AnInPlaceSaveKilledHalfwayIsFinishedAtTheNextStart) {
    old_text = std::string(400, 'o');
    new_text = encoded({make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5})});
    while (new_text.size() < 300) new_text += new_text;
    target_path = put("linked.lpc", old_text);
    fs::create_hard_link(target_path, dir / "other-name.lpc");
    kill_a_save_halfway();

    // The editor starts again.
    DestroyWindow(dlg);
    ui_boxes().clear();
    ui_answer_box("OK");
    dlg = CreateDialogIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
    ui_activate(dlg);
    ui_wait(5);
    ASSERT_EQ(ui_boxes().size(), 1u);
    EXPECT_NE(ui_boxes()[0].text.find("Un enregistrement a été interrompu"), std::string::npos) << ui_boxes()[0].text;
    EXPECT_NE(ui_boxes()[0].text.find(fs::canonical(target_path).string()), std::string::npos) << ui_boxes()[0].text;
    EXPECT_EQ(slurp(target_path), new_text);
    EXPECT_EQ(slurp(dir / "other-name.lpc"), new_text);
    EXPECT_TRUE(fs::is_empty(chain_recovery_folder()));
}

TEST_F(Editor, AKilledSaveOfAFileChangedSinceIsKeptAsideAndSaidAtTheNextStart) {
    old_text = std::string(400, 'o');
    new_text = encoded({make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5})});
    while (new_text.size() < 300) new_text += new_text;
    target_path = put("linked.lpc", old_text);
    fs::create_hard_link(target_path, dir / "other-name.lpc");
    kill_a_save_halfway();
    // Another program writes the file before the editor starts again.
    put("linked.lpc", "written since");

    DestroyWindow(dlg);
    ui_boxes().clear();
    ui_answer_box("OK");
    dlg = CreateDialogIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
    ui_activate(dlg);
    ui_wait(5);
    ASSERT_EQ(ui_boxes().size(), 1u);
    const std::string& text = ui_boxes()[0].text;
    EXPECT_NE(text.find("le fichier a chang"), std::string::npos) << text;
    EXPECT_NE(text.find(fs::canonical(target_path).string()), std::string::npos) << text;
    EXPECT_EQ(slurp(target_path), "written since");
    // The box names the copy, which holds the killed save's bytes.
    size_t at = text.find(chain_recovery_folder());
    ASSERT_NE(at, std::string::npos) << text;
    EXPECT_EQ(slurp(text.substr(at, text.find('\n', at) - at)), new_text);
}
