// SPDX-License-Identifier: GPL-3.0-or-later
// Affichage: the sound view's commands.
#include <QMenu>

#include "desktop/marks_menu.h"
#include "desktop/menus.h"
#include "desktop/sound_view_editor.h"
#include "desktop/sound_view_widget.h"
#include "editor/document.h"

namespace {

// Fills a menu with the sound view's commands: comparing with a recording, exporting the image,
// zooming and the marks' items. Every entry of its own hands add_menu_item() an action together
// with a condition, and the zoom actions use sound_view() without a null test, so has_view goes
// beside them.
bool has_view() { return sound_view() != nullptr; }
// Needs a view, since it dereferences sound_view(). Gives the horizontal middle of the plot, the
// point the zoom items pass as their centre.
double view_centre() { return sound_view()->layout().plot.center().x(); }

}  // namespace

void build_view_menu(QMenu* menu) {
    add_menu_item(menu, {"view.compare", QString::fromUtf8("&Comparer avec un enregistrement…"), {},
                         [] { sound_view_compare_command(); }, has_view, {}, {}, {}});
    add_menu_item(menu, {"view.play_recording", QString::fromUtf8("&Écouter l'enregistrement"),
                         {QKeySequence(Qt::Key_F6)}, [] { sound_view_play_recording(); },
                         [] { return has_view() && sound_view()->compare() != nullptr; }, {}, {}, {}});
    add_menu_item(menu, {"view.remove_recording", QString::fromUtf8("&Retirer l'enregistrement"), {},
                         [] {
                             sound_view_drop_compare();
                             // The play and remove items depend on compare(), so the items are
                             // refreshed right after the recording goes.
                             refresh_menu_items();
                         },
                         [] { return has_view() && sound_view()->compare() != nullptr; }, {}, {}, {}});
    add_menu_item(menu, {"view.export", QString::fromUtf8("E&xporter l'image…"), {QKeySequence(QStringLiteral("Ctrl+E"))},
                         [] { sound_view_export_command(); },
                         [] { return has_view() && document_is_open(); }, {}, {}, {}});
    menu->addSeparator();
    // The text after the tab only shows in the shortcut column. The key list stays empty because
    // window_keys.cpp binds +, and two bindings of one key would be ambiguous to Qt.
    add_menu_item(menu, {"view.zoom_in", QStringLiteral("Zoom &avant\t+"), {},
                         [] { sound_view()->zoom(1.5, view_centre()); }, has_view, {}, {}, {}});
    add_menu_item(menu, {"view.zoom_out", QString::fromUtf8("Zoom a&rrière\t−"), {},
                         [] { sound_view()->zoom(1 / 1.5, view_centre()); }, has_view, {}, {}, {}});
    add_menu_item(menu, {"view.fit", QStringLiteral("&Tout afficher\t0"), {}, [] { sound_view()->fitAll(); }, has_view,
                         {}, {}, {}});
    menu->addSeparator();
    add_marks_items(menu);
}
