// SPDX-License-Identifier: GPL-3.0-or-later
// Opening from outside the dialog: the command line, a drop on the window, Ouvrir, the
// files opened last; the chooser's folder kept between runs.
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "tests/desktop/desktop_fixture.h"
#include "editor/command_line.h"
#include "editor/file_commands.h"

namespace {

// Acts out a drag by sending an enter and then a drop to the centre of the target. The enter must
// come first, since Qt delivers the drop to the widget that accepted it. A failed ASSERT here
// leaves this helper, not the calling test.
void drop(QWidget* target, const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QPoint at = target->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
    ASSERT_TRUE(event.isAccepted());
    ui_wait(10);
}

}  // namespace

// Each case starts with the program name, as argv does. After "--" a leading dash belongs to the
// file name, -h counts even behind a file, and a second file is an error.
TEST(CommandLine, TakesOneFileHelpAndVersion) {
    struct Case {
        std::vector<const char*> args;
        EditorArguments::Action action;
        std::string file;
    } cases[] = {
        {{"brantholm"}, EditorArguments::Action::Run, ""},
        {{"brantholm", "hello.lpc"}, EditorArguments::Action::Run, "hello.lpc"},
        {{"brantholm", "--", "-odd.lpc"}, EditorArguments::Action::Run, "-odd.lpc"},
        {{"brantholm", "--help"}, EditorArguments::Action::Help, ""},
        {{"brantholm", "a.lpc", "-h"}, EditorArguments::Action::Help, ""},
        {{"brantholm", "--version"}, EditorArguments::Action::Version, ""},
        {{"brantholm", "--frobnicate"}, EditorArguments::Action::Error, ""},
        {{"brantholm", "a.lpc", "b.lpc"}, EditorArguments::Action::Error, ""},
    };
    for (const Case& c : cases) {
        EditorArguments a = parse_editor_arguments(static_cast<int>(c.args.size()), c.args.data());
        EXPECT_EQ(a.action, c.action) << c.args.back();
        // The file name matters when the editor is to run; for help, version and errors it is not
        // compared.
        if (c.action == EditorArguments::Action::Run) {
            EXPECT_EQ(a.file, c.file);
        }
    }
    // rfind with position 0 can match at the very start alone, so this is a "starts with" test.
    EXPECT_EQ(editor_usage().rfind("Usage: brantholm [OPTION]... [FILE]\n", 0), 0u);
}

TEST_F(DesktopEditor, TheCommandLineFileOpensOnceTheWindowRuns) {
    std::string path = put("hello.lpc", VOICED_CHAIN);
    DestroyWindow(dlg);
    // The path has to be handed over before the new dialog is created. The fixture's own dialog is
    // destroyed first, and dlg is then reassigned so that the helpers act on the new one.
    open_at_start(path.c_str());
    dlg = CreateDialogIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
    ui_activate(dlg);
    ui_wait(10);
    EXPECT_EQ(lines(), (std::vector<std::string>{VOICED_LINE, " 002    15"}));
    EXPECT_EQ(ui_text(dlg, ID_PATH), path);
    // The title shows the bare file name, while the path field holds the full path.
    EXPECT_EQ(ui_title(dlg), " BRANTHOLM_DEV - Version 2010.06.12 — hello.lpc");
    EXPECT_FALSE(document_modified());
}

TEST_F(DesktopEditor, ADroppedFileOpensAndUnsavedChangesAreAskedAboutFirst) {
    std::string a = put("a.lpc", VOICED_CHAIN);
    // A frame unlike the one in a.lpc, so the two files give different chains.
    std::string b = put("b.lpc", encoded({make_frame(4, 0, 8, {1, 2, 3, 4, 5, 6, 7, 1, 2, 3})}));
    drop(window(), a);
    EXPECT_EQ(chain(), VOICED_CHAIN);
    // Makes the document modified, which is what brings up the question at the next drop.
    ui_click(dlg, ID_ENERGY_UP);
    // Dropped on the list: Annuler keeps the edit.
    ui_answer_box("Annuler");
    drop(reinterpret_cast<QWidget*>(list_box), b);
    // Either the kept edit or b.lpc would differ from the loaded chain; the path check after it
    // tells them apart.
    EXPECT_NE(chain(), VOICED_CHAIN);
    EXPECT_EQ(std::string(document_path()), a);
    ui_answer_box("Ne pas enregistrer");
    drop(reinterpret_cast<QWidget*>(GetDlgItem(dlg, ID_PITCH)), b);
    EXPECT_EQ(std::string(document_path()), b);
    EXPECT_EQ(lines().size(), 2u);
    // Two questions for three drops: the first one found nothing unsaved and asked nothing.
    EXPECT_EQ(ui_boxes().size(), 2u);
}

TEST_F(DesktopEditor, OuvrirTheRecentFilesAndTheChoosersFolderAcrossRuns) {
    std::vector<std::string> files;
    // One file more than the menu keeps, so f0 must fall off the list.
    for (int i = 0; i < 6; i++) files.push_back(put("f" + std::to_string(i) + ".lpc", VOICED_CHAIN));
    for (const std::string& f : files) {
        ui_answer_chooser(f);
        keys("Ctrl+O");
        EXPECT_EQ(std::string(document_path()), f);
    }
    // The last five, newest first.
    for (int i = 0; i < 5; i++) {
        QAction* item = action(("file.recent" + std::to_string(i + 1)).c_str());
        ASSERT_NE(item, nullptr);
        refresh_menu_items();
        EXPECT_TRUE(item->isVisible());
        // The newest comes first: i = 0 gives "&1 f5.lpc" and i = 4 gives "&5 f1.lpc".
        EXPECT_EQ(item->text().toStdString(), "&" + std::to_string(i + 1) + " f" + std::to_string(5 - i) + ".lpc");
    }
    action("file.recent5")->trigger();
    ui_wait(5);
    // The fifth entry is f1, the oldest one still listed.
    EXPECT_EQ(std::string(document_path()), files[1]);
    // Cancelled: nothing changes.
    ui_answer_chooser("");
    // The empty answer queued above stands for a cancelled chooser, so the document must keep its
    // path.
    keys("Ctrl+O");
    EXPECT_EQ(std::string(document_path()), files[1]);
    // The next run's chooser opens in the folder chosen last.
    std::strcpy(chain_folder, "/");
    // The folder was just overwritten with "/", so the right value can come only from what was
    // remembered, not from the old buffer.
    remember_chain_folder_at_start();
    EXPECT_EQ(std::string(chain_folder), dir.string());
}

TEST_F(DesktopEditor, EnregistrerSousUsesASaveChooserThatAsksBeforeReplacing) {
    load(put("a.lpc", VOICED_CHAIN));
    // The edit makes the chain differ from a.lpc.
    ui_click(dlg, ID_ENERGY_UP);
    // The target must already exist, or there would be no question about replacing it. Answers are
    // queued before the keys that open the chooser and the box.
    std::string other = put("other.lpc", "old");
    ui_answer_chooser(other);
    ui_answer_box("Oui");  // Qt's own question, in French
    keys("Ctrl+Shift+S");
    // Asserted before indexing, and exact: Enregistrer sous asks about replacing and adds no
    // second question of its own.
    ASSERT_EQ(ui_boxes().size(), 1u);
    EXPECT_NE(ui_boxes()[0].text.find("existe déjà"), std::string::npos) << ui_boxes()[0].text;
    EXPECT_EQ(slurp(other), chain());
    EXPECT_EQ(std::string(document_path()), other);
    EXPECT_FALSE(document_modified());
    // Enregistrer then writes to that file, after the usual question.
    ui_click(dlg, ID_ENERGY_UP);
    ui_answer_box("Oui");
    keys("Ctrl+S");
    EXPECT_EQ(slurp(other), chain());
    // The caption shows that this last box is the editor's own save question, not the chooser's.
    EXPECT_EQ(ui_boxes().back().caption, "Enregistrement chaîne LPC");
}
