// SPDX-License-Identifier: GPL-3.0-or-later
// Affichage: going from one marked frame to the next, and to a frame by its number.
#include "desktop/marks_menu.h"

#include <QInputDialog>
#include <QMenu>

#include "chain/frame_table.h"
#include "desktop/desktop_window.h"
#include "desktop/menus.h"
#include "desktop/model_marks.h"
#include "editor/document.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"
#include "editor/selection_play.h"

namespace {

// Moves the list's selection to a marked frame or to a frame asked for by number. Both ways end in
// go_to_line(), which checks the line, drops the frame range, selects the line and gives the list
// the focus. Lines are 0-based throughout; only the dialog counts from 1.
bool has_frames() { return document_is_open() && frame_table.frame_count > 0; }

void marked(int step) {
    // With nothing selected the search starts just outside the frames: for 50 frames, from -1
    // going forward and from 50 going back.
    const int from = list_selection >= 0 ? list_selection : (step > 0 ? -1 : frame_table.frame_count);
    const int frame = model_marks_next(from, step);
    if (frame >= 0) go_to_line(frame);
}

}  // namespace

void go_to_line(int line) {
    // A line equal to frame_count is let through, as it is the end line: with 50 frames, 50 is
    // accepted and 51 refused.
    if (line < 0 || line > frame_table.frame_count) return;
    // {-1, -1} means no range, so one selected earlier does not outlive the jump.
    document_frame_range() = {-1, -1};
    SendMessageA(list_box, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    selection_sync();
    SetFocus(list_box);
}

void go_to_frame_command() {
    // The menu item is disabled without frames, but this function is public and can be called from
    // elsewhere.
    if (!has_frames()) return;
    QInputDialog dialog(desktop_window());
    dialog.setObjectName(QStringLiteral("go_to_frame_dialog"));
    dialog.setWindowTitle(QString::fromUtf8("Aller à la trame"));
    dialog.setLabelText(QString::fromUtf8("Numéro de la trame (1 à %1) :").arg(frame_table.frame_count + 1));
    dialog.setInputMode(QInputDialog::IntInput);
    dialog.setIntRange(1, frame_table.frame_count + 1);
    dialog.setIntValue(list_selection >= 0 ? list_selection + 1 : 1);
    dialog.setOkButtonText(QStringLiteral("Aller"));
    dialog.setCancelButtonText(QStringLiteral("Annuler"));
    const int answer = dialog.exec();
    // Done on Annuler as well, and before go_to_line() puts the focus on the list.
    if (QWidget* window = desktop_window()) window->activateWindow();
    if (answer == QDialog::Accepted) go_to_line(dialog.intValue() - 1);
}

void add_marks_items(QMenu* menu) {
    add_menu_item(menu, {"view.next_mark", QString::fromUtf8("Trame marquée &suivante"), {QKeySequence(Qt::Key_F8)},
                         [] { marked(+1); }, has_frames, {}, {}, {}});
    add_menu_item(menu, {"view.previous_mark", QString::fromUtf8("Trame marquée &précédente"),
                         {QKeySequence(Qt::SHIFT | Qt::Key_F8)}, [] { marked(-1); }, has_frames, {}, {}, {}});
    add_menu_item(menu, {"view.go_to_frame", QString::fromUtf8("A&ller à la trame…"),
                         {QKeySequence(QStringLiteral("Ctrl+G"))}, go_to_frame_command, has_frames, {}, {}, {}});
}
