// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/window_keys.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QShortcut>

#include <algorithm>

#include "chain/frame_table.h"
#include "desktop/sound_view_editor.h"
#include "desktop/sound_view_widget.h"
#include "platform/qt/dialog_window.h"
#include "platform/window_services.h"
#include "editor/bh5220.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"
#include "editor/selection_play.h"

namespace {

// Adds Shift selection to the frame list and zoom keys to the whole window. ListShift turns a
// Shift+arrow or Shift+click into a line number, and extend_to() spans the range from the
// document's shared anchor to that line. window_keys_attach() connects it all and needs the
// window's list and labels to exist already.
void extend_to(QAbstractItemView* list, int32_t line) {
    int32_t& anchor = document_range_anchor();
    const int32_t frames = frame_table.frame_count;
    if (frames <= 0) return;
    line = std::clamp<int32_t>(line, 0, frames - 1);
    // The stored range counts only while it holds the selected line; the empty range {-1, -1}
    // fails the first test.
    const bool ranged = document_frame_range().first >= 0 && document_frame_range().first <= list_selection &&
                        list_selection <= document_frame_range().last;
    if (!ranged || anchor < document_frame_range().first || anchor > document_frame_range().last)
        anchor = std::clamp<int32_t>(list_selection, 0, frames - 1);
    document_frame_range() = {std::min(anchor, line), std::max(anchor, line)};
    SendMessageA(list_box, LB_SETCURSEL, static_cast<WPARAM>(line), 0);
    selection_sync();
    // The range lives in the document, not in Qt's selection model, so the rows must be redrawn
    // explicitly.
    list->viewport()->update();
}

class ListShift final : public QObject {
  public:
    ListShift(QAbstractItemView* list) : QObject(list), m_list(list) {}

    // Keys reach the list itself but mouse presses reach its viewport, so both are watched.
    // Returning true keeps the list from also handling the event and moving its selection by
    // itself.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && watched == m_list) {
            auto* key = static_cast<QKeyEvent*>(event);
            if (!(key->modifiers() & Qt::ShiftModifier)) return false;
            int step = key->key() == Qt::Key_Up ? -1 : key->key() == Qt::Key_Down ? 1 : 0;
            if (step == 0) return false;
            extend_to(m_list, list_selection + step);
            return true;
        }
        if (event->type() == QEvent::MouseButtonPress && watched == m_list->viewport()) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->modifiers() & Qt::ShiftModifier) || mouse->button() != Qt::LeftButton) return false;
            QModelIndex at = m_list->indexAt(mouse->position().toPoint());
            // A row at or past frame_count has no frame to put in a range; the list handles that
            // click as usual.
            if (!at.isValid() || at.row() >= frame_table.frame_count) return false;
            extend_to(m_list, at.row());
            return true;
        }
        return false;
    }

  private:
    QAbstractItemView* m_list;
};

// A factor of 0 stands for fitting the whole sound; other factors zoom about the plot's middle.
void zoom_key(QWidget* window, QKeySequence key, double factor) {
    auto* shortcut = new QShortcut(key, window);
    // Text fields keep the characters typed into them.
    shortcut->setContext(Qt::WindowShortcut);
    QObject::connect(shortcut, &QShortcut::activated, window, [factor] {
        // Looked up at each key press, because the view may be absent then.
        SoundView* view = sound_view();
        if (!view) return;
        if (factor == 0) {
            view->fitAll();
        } else {
            view->zoom(factor, view->layout().plot.center().x());
        }
    });
}

}  // namespace

void window_keys_attach(QWidget* window) {
    if (auto* list = qobject_cast<QAbstractItemView*>(widgetOf(list_box))) {
        // Owned by the list, so the filter goes when the list does.
        auto* shift = new ListShift(list);
        list->installEventFilter(shift);
        list->viewport()->installEventFilter(shift);
    }
    zoom_key(window, QKeySequence(Qt::Key_Plus), 1.5);
    zoom_key(window, QKeySequence(Qt::Key_Equal), 1.5);
    zoom_key(window, QKeySequence(Qt::Key_Minus), 1 / 1.5);
    zoom_key(window, QKeySequence(Qt::Key_0), 0);
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (!label->text().startsWith(QStringLiteral("trame ener"))) continue;
        label->setToolTip(QString::fromUtf8(
            "rep : 1 quand la trame répète les coefficients de la précédente, _ quand elle a les siens.\n"
            "<> : champ que la trame n'a pas (silence, trame répétée, ou k5 à k10 d'une trame non voisée).\n"
            "_ : la trame ne se répète pas (rep à 0)."));
    }
}
