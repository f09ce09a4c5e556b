// SPDX-License-Identifier: GPL-3.0-or-later
// Fichier: Nouveau, Ouvrir, Ajouter à la suite, Dire un texte, Créer une ROM de parole, Enregistrer, Enregistrer sous, the files
// opened last, Quitter.
#include <QFile>
#include <QFileInfo>
#include <QMenu>

#include "desktop/menus.h"
#include "desktop/recording_dialogs.h"
#include "desktop/recent_files.h"
#include "desktop/rom_build_dialog.h"
#include "desktop/say_text_command.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/file_commands.h"
#include "editor/format_files.h"
#include "editor/main_window.h"

namespace {

// Fills the Fichier menu in the order of the calls in build_file_menu(). Some items send an editor
// command by its ID, others call a function directly, and those that need a document take
// open_document() as their `enabled` test. The files opened last get a fixed number of slots, made
// once; each slot looks up recent_files() again whenever it is refreshed or clicked, so the list
// can change without rebuilding the menu.
bool open_document() { return document_is_open(); }

// A slot stands for a position, not a file: after another file is opened, the same action may open
// a different path. With two files remembered, slots 0 and 1 show and the later ones stay hidden.
void add_recent_item(QMenu* menu, int i) {
    std::string name = "file.recent" + std::to_string(i + 1);
    static std::vector<std::string> names;  // the actions keep pointers to their names
    names.push_back(name);
    add_menu_item(menu, {names.back().c_str(), QString(), {},
                         [i] {
                             QStringList files = recent_files();
                             // The list is read afresh at the click and may be shorter than at the
                             // last refresh, hence the bound check.
                             if (i < files.size()) open_path(QFile::encodeName(files[i]).constData());
                         },
                         {}, {},
                         [i] {
                             QStringList files = recent_files();
                             // refresh() asks for the label of hidden slots too, so an empty slot
                             // must return before files[i] is read.
                             if (i >= files.size()) return QString();
                             // Slot 0 holding /tmp/a.txt reads "&1 a.txt", with 1 as its access
                             // key. The file name goes in last, so a "%1" within it is not taken
                             // for a placeholder.
                             return QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(files[i]).fileName());
                         },
                         [i] { return i < recent_files().size(); }});
}

}  // namespace

void build_file_menu(QMenu* menu) {
    add_menu_item(menu, {"file.new", QStringLiteral("&Nouveau"), {QKeySequence::New}, new_document_command, {}, {},
                         {}, {}});
    add_command_item(menu, "file.open", QString::fromUtf8("&Ouvrir…"), {QKeySequence::Open}, ID_OPEN);
    add_command_item(menu, "file.append", QString::fromUtf8("&Ajouter à la suite…"), {}, ID_APPEND_FILE,
                     open_document);
    add_recording_items(menu);
    add_menu_item(menu, {"file.say", QString::fromUtf8("Dire un &texte…"), {QKeySequence(QStringLiteral("Ctrl+T"))},
                         say_text_command, {}, {}, {}, {}});
    add_menu_item(menu, {"file.rom_build", QString::fromUtf8("Créer une &ROM de parole…"), {}, rom_build_command, {}, {},
                         {}, {}});
    menu->addSeparator();
    add_command_item(menu, "file.save", QStringLiteral("&Enregistrer"), {QKeySequence(QStringLiteral("Ctrl+S"))},
                     ID_SAVE_DOCUMENT, open_document);
    add_command_item(menu, "file.save_as", QString::fromUtf8("Enregistrer &sous…"),
                     {QKeySequence(QStringLiteral("Ctrl+Shift+S"))}, ID_SAVE_AS, open_document);
    add_menu_item(menu, {"file.export", QString::fromUtf8("E&xporter…"), {}, export_command, open_document, {}, {}, {}});
    menu->addSeparator();
    for (int i = 0; i < RECENT_FILES; i++) add_recent_item(menu, i);
    menu->addSeparator();
    add_command_item(menu, "file.quit", QStringLiteral("&Quitter"), {QKeySequence(QStringLiteral("Ctrl+Q"))}, ID_QUIT);
}
