// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/desktop/desktop_fixture.h"

namespace {

// Strips the mnemonic marks so that expected texts can be written as the user reads them:
// "&Fichier" becomes "Fichier". QString::remove edits in place, hence the copy of the const
// argument.
std::string plain(const QString& text) {
    QString t = text;
    return t.remove(QLatin1Char('&')).toStdString();
}

}  // namespace

TEST_F(DesktopEditor, TheMenuBarSitsAboveTheDialogWithItsMenusInOrder) {
    QMenuBar* bar = desktop_menu_bar();
    ASSERT_NE(bar, nullptr);
    std::vector<std::string> titles;
    for (QAction* a : bar->actions()) titles.push_back(plain(a->text()));
    // Comparing whole vectors makes a missing, extra or reordered menu fail alike.
    EXPECT_EQ(titles, (std::vector<std::string>{"Fichier", "Édition", "Affichage", "Puce", "Transformer", "Lecture", "Aide"}));
    // The controls keep their template geometry below the bar.
    QWidget* body = window()->findChild<QWidget*>(QStringLiteral("body"));
    ASSERT_NE(body, nullptr);
    // mapTo gives the body's top edge in window coordinates; at or past the bar's height, the bar
    // covers none of the controls.
    EXPECT_GE(body->mapTo(window(), QPoint(0, 0)).y(), bar->height());
    struct Item {
        const char* name;
        const char* text;
        // The action's shortcuts in portable text, in their order and joined by "; ". An empty
        // string requires that the action has none.
        const char* keys;
    } items[] = {
        {"file.open", "Ouvrir…", "Ctrl+O"},
        {"file.append", "Ajouter à la suite…", ""},
        {"file.save", "Enregistrer", "Ctrl+S"},
        {"file.save_as", "Enregistrer sous…", "Ctrl+Shift+S"},
        {"file.quit", "Quitter", "Ctrl+Q"},
        {"edit.undo", "Annuler", "Ctrl+Z"},
        {"edit.redo", "Rétablir", "Ctrl+Y; Ctrl+Shift+Z"},
        {"edit.modify", "Modifier la trame", "Ctrl+Return; Ctrl+Enter"},
        {"edit.duplicate", "Dupliquer", "Ctrl+D"},
        {"edit.delete", "Supprimer", "Del"},
        {"edit.energy_up", "Energie +1", ""},
        {"edit.energy_down", "Energie -1", ""},
        {"play.toggle", "Jouer", "F5"},
        {"play.loop", "Jouer en boucle", ""},
        {"play.high_rate", "Plus aigü (10 kHz)", ""},
        {"play.volume_up", "Volume +", "Ctrl++"},
        {"play.volume_down", "Volume −", "Ctrl+-"},
        {"help.about", "À propos de brantholm", ""},
    };
    for (const Item& item : items) {
        QAction* a = action(item.name);
        if (!a) continue;
        EXPECT_EQ(plain(a->text()), item.text) << item.name;
        QStringList keys;
        // PortableText gives the same key names in any locale. For edit.redo the two sequences
        // join to "Ctrl+Y; Ctrl+Shift+Z".
        for (const QKeySequence& k : a->shortcuts()) keys << k.toString(QKeySequence::PortableText);
        EXPECT_EQ(keys.join(QStringLiteral("; ")).toStdString(), item.keys) << item.name;
    }
}

// Goes through three states in order: no chain, a chain just loaded, then the end line selected.
// The dialog's buttons must follow the same rule as the menu items.
TEST_F(DesktopEditor, ItemsThatCannotActAreDisabled) {
    for (const char* name : {"file.append", "file.save", "file.save_as", "edit.undo", "edit.redo", "edit.modify",
                             "edit.duplicate", "edit.delete", "edit.energy_up", "edit.energy_down", "play.toggle"})
        EXPECT_FALSE(action(name)->isEnabled()) << name;
    for (int id : {ID_MODIFY, ID_DUPLICATE, ID_DELETE, ID_ENERGY_UP, ID_ENERGY_DOWN, ID_PLAY, ID_SAVE, ID_APPEND,
                   ID_FIELD_UP, ID_FIELD_DOWN + 12})
        EXPECT_FALSE(ui_enabled(dlg, id)) << id;
    EXPECT_TRUE(action("file.open")->isEnabled());
    EXPECT_TRUE(action("file.quit")->isEnabled());
    load(put("a.lpc", VOICED_CHAIN));
    for (const char* name : {"file.append", "file.save", "file.save_as", "edit.modify", "edit.duplicate",
                             "edit.delete", "edit.energy_up", "play.toggle"})
        EXPECT_TRUE(action(name)->isEnabled()) << name;
    EXPECT_TRUE(ui_enabled(dlg, ID_PLAY));
    // Loading is no edit, so there is still nothing to undo.
    EXPECT_FALSE(action("edit.undo")->isEnabled());
    select(1);  // the end line: no frame to modify
    EXPECT_FALSE(action("edit.modify")->isEnabled());
    // Duplicating makes the first undo step; nothing has been undone yet, so redo stays disabled.
    ui_click(dlg, ID_DUPLICATE);
    EXPECT_TRUE(action("edit.undo")->isEnabled());
    EXPECT_FALSE(action("edit.redo")->isEnabled());
}

TEST_F(DesktopEditor, ShortcutsReachTheirCommands) {
    load(put("a.lpc", VOICED_CHAIN));
    // Undo has to bring back both the encoded bytes and the rows shown, so both are kept for
    // comparison.
    std::string loaded = chain();
    std::vector<std::string> rows = lines();
    keys("Ctrl+D");
    EXPECT_EQ(lines().size(), 3u);
    keys("Ctrl+Z");
    EXPECT_EQ(lines(), rows);
    EXPECT_EQ(chain(), loaded);
    keys("Ctrl+Y");
    EXPECT_EQ(lines().size(), 3u);
    // Undoes again so that the second redo shortcut has a step to redo.
    keys("Ctrl+Z");
    keys("Ctrl+Shift+Z");
    EXPECT_EQ(lines().size(), 3u);
    // Del is also an editing key in text fields, so the list must hold the focus before it is
    // sent.
    ASSERT_TRUE(ui_has_focus(dlg, ID_FRAME_LIST));
    keys("Del");
    EXPECT_EQ(lines(), rows);
    // Ctrl+Enter writes the fields into the frame.
    select(0);
    // The click changes the field alone; the row shows 41 after Ctrl+Return has written it.
    ui_click(dlg, ID_FIELD_UP + 2);  // pitch 40 -> 41
    keys("Ctrl+Return");
    EXPECT_EQ(lines()[0].substr(20, 2), "41");
    keys("F5");
    ui_wait(20);
    // 400 samples: two blocks of 200 for a list of one frame and its end line.
    EXPECT_EQ(played.size(), 2u * 200u);
    keys("Ctrl++");
    EXPECT_EQ(volume_level, 3);
    keys("Ctrl+-");
    keys("Ctrl+-");
    // From 3, two steps down give 1.
    EXPECT_EQ(volume_level, 1);
}
