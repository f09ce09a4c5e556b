// SPDX-License-Identifier: GPL-3.0-or-later
// Édition: Annuler, Rétablir, and the frame commands of the dialog's buttons.
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>

#include "chain/frame_table.h"
#include "desktop/menus.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/format_files.h"
#include "editor/frame_list.h"

namespace {

// Builds the edit menu. Most items carry an editor command ID and a condition function; the copy
// and paste items run their own code, moving text between the document and the clipboard. The
// conditions read the editor's state when they are called, so their answers follow the open
// document, the selection and the undo history.
bool open_document() { return document_is_open(); }
void copy_as(ChainFormat format) {
    QGuiApplication::clipboard()->setText(QString::fromStdString(document_text(format)));
}

bool frame_selected() {
    return document_is_open() && list_selection >= 0 && list_selection < frame_table.frame_count;
}

}  // namespace

void build_edit_menu(QMenu* menu) {
    add_command_item(menu, "edit.undo", QStringLiteral("&Annuler"), {QKeySequence(QStringLiteral("Ctrl+Z"))}, ID_UNDO,
                     document_can_undo);
    add_command_item(menu, "edit.redo", QString::fromUtf8("&Rétablir"),
                     {QKeySequence(QStringLiteral("Ctrl+Y")), QKeySequence(QStringLiteral("Ctrl+Shift+Z"))},
                     ID_REDO, document_can_redo);
    menu->addSeparator();
    // Qt tells the main Return key from the keypad's Enter, so both are listed.
    add_command_item(menu, "edit.modify", QStringLiteral("&Modifier la trame"),
                     {QKeySequence(QStringLiteral("Ctrl+Return")), QKeySequence(QStringLiteral("Ctrl+Enter"))},
                     ID_MODIFY, frame_selected);
    add_command_item(menu, "edit.duplicate", QStringLiteral("&Dupliquer"), {QKeySequence(QStringLiteral("Ctrl+D"))},
                     ID_DUPLICATE, open_document);
    add_command_item(menu, "edit.delete", QStringLiteral("&Supprimer"), {QKeySequence(Qt::Key_Delete)}, ID_DELETE,
                     open_document);
    menu->addSeparator();
    add_command_item(menu, "edit.energy_up", QStringLiteral("&Energie +1"), {}, ID_ENERGY_UP, open_document);
    add_command_item(menu, "edit.energy_down", QStringLiteral("E&nergie -1"), {}, ID_ENERGY_DOWN, open_document);
    menu->addSeparator();
    // The edit boxes take Ctrl+V for themselves; elsewhere it opens a chain pasted as text.
    add_menu_item(menu, {"edit.copy_c", QStringLiteral("Copier comme &C"), {}, [] { copy_as(ChainFormat::C); },
                         open_document, {}, {}, {}});
    add_menu_item(menu, {"edit.copy_hex", QStringLiteral("Copier comme &hex"), {}, [] { copy_as(ChainFormat::Hex); },
                         open_document, {}, {}, {}});
    // Has no condition, unlike the copy items, because pasting opens a chain and needs no document
    // beforehand.
    add_menu_item(menu, {"edit.paste", QStringLiteral("C&oller"), {QKeySequence::Paste},
                         [] { open_chain_text(QGuiApplication::clipboard()->text().toStdString()); }, {}, {}, {}, {}});
}
