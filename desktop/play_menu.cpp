// SPDX-License-Identifier: GPL-3.0-or-later
// Lecture: Jouer / Arrêter, the loop and 10 kHz boxes, the volume.
#include <QMenu>

#include "desktop/menus.h"
#include "desktop/model_menu.h"
#include "synth/frame_synth.h"
#include "chain/frame_table.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"
#include "editor/playback_controls.h"

namespace {

// Fills the Lecture menu from the state of the main window's own controls. The loop and rate items
// keep no state: they read the dialog's check boxes and flip them through toggle_box, so menu and
// box cannot disagree. The other entries send editor commands, enabled by tests on the document,
// the selection, the playback and the volume.
bool box_checked(int id) { return IsDlgButtonChecked(main_dialog, id) != BST_UNCHECKED; }

// Clicks the check box, as the user would.
void toggle_box(int id) {
    // The box is flipped before the command is sent, so a handler that reads it finds the new
    // state.
    CheckDlgButton(main_dialog, id, box_checked(id) ? BST_UNCHECKED : BST_CHECKED);
    editor_command(id);
}

}  // namespace

void build_play_menu(QMenu* menu) {
    // Stays enabled during playback even without an open document, so that the sound can still be
    // stopped.
    add_menu_item(menu, {"play.toggle", QStringLiteral("&Jouer"), {QKeySequence(Qt::Key_F5)},
                         [] { editor_command(ID_PLAY_TOGGLE); },
                         [] { return document_is_open() || playback_active(); }, {},
                         [] { return playback_active() ? QString::fromUtf8("&Arrêter") : QStringLiteral("&Jouer"); },
                         {}});
    add_command_item(menu, "play.selection", QString::fromUtf8("Jouer la &sélection"),
                     {QKeySequence(Qt::SHIFT | Qt::Key_Space)}, ID_PLAY_SELECTION,
                     [] { return document_is_open() && list_selection >= 0 && list_selection < frame_table.frame_count; });
    menu->addSeparator();
    add_menu_item(menu, {"play.loop", QStringLiteral("Jouer en &boucle"), {}, [] { toggle_box(ID_LOOP); }, {},
                         [] { return box_checked(ID_LOOP); }, {}, {}});
    add_menu_item(menu, {"play.high_rate", QString::fromUtf8("&Plus aigü (10 kHz)"), {},
                         [] { toggle_box(ID_HIGH_RATE); }, {}, [] { return box_checked(ID_HIGH_RATE); }, {}, {}});
    add_model_menu(menu);
    menu->addSeparator();
    // Together the two items keep the level within 0 to 4, each greyed at its own end.
    add_command_item(menu, "play.volume_up", QStringLiteral("Volume &+"), {QKeySequence(QStringLiteral("Ctrl++"))},
                     ID_VOLUME_UP, [] { return volume_level < 4; });
    add_command_item(menu, "play.volume_down", QString::fromUtf8("Volume &−"), {QKeySequence(QStringLiteral("Ctrl+-"))},
                     ID_VOLUME_DOWN, [] { return volume_level > 0; });
}
