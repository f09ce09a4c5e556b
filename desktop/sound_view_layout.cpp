// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/sound_view_layout.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QSplitter>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

#include "desktop/model_marks.h"
#include "desktop/sound_view_widget.h"
#include "platform/qt/dialog_window.h"
#include "editor/selection_play.h"

namespace {

// Frames of the view's range, tinted in the list as well.
class RangeDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Layers go from back to front: the row's model marks, the tint, then the standard item, so
    // the text ends up on top of both.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        int row = index.row();
        model_marks_paint_row(painter, option.rect, row);
        // The row number is compared with frame numbers directly. Because last must be greater
        // than first, a range of a single frame gets no tint.
        if (document_frame_range().first >= 0 && document_frame_range().last > document_frame_range().first && row >= document_frame_range().first &&
            row <= document_frame_range().last) {
            QColor tint = option.palette.highlight().color();
            // Alpha 70 of 255 lets the model marks under the tint show through.
            tint.setAlpha(70);
            painter->fillRect(option.rect, tint);
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
};

// A widget with its first geometry, so each placement starts from the template and moves do not
// add up.
struct Placed {
    QWidget* widget;
    QRect at;  // in the template's own size
};

// The constructor does the whole rebuilding; afterwards the object stays as event filter on the
// body. It is a child of the window, which deletes it.
class RoomMaker final : public QObject {
  public:
    RoomMaker(DialogWindow* window, SoundView* view) : QObject(window), m_window(window), m_view(view) {
        m_body = window->body();
        // Read before the splitter can resize the body, since place() measures growth against it.
        m_template = m_body->size();
        m_list = m_body->findChild<QWidget*>(QStringLiteral("900"));
        for (const char* id : {"1", "2", "4"})
            if (auto* w = m_body->findChild<QWidget*>(QString::fromLatin1(id))) m_below.push_back({w, w->geometry()});
        if (m_list) {
            m_listAt = m_list->geometry();
            if (auto* items = qobject_cast<QAbstractItemView*>(m_list)) items->setItemDelegate(new RangeDelegate(items));
        }
        // The body is at least the template and grows in height; the view takes the rest
        // of the width. A splitter between them gives the list more width or the view.
        m_body->setMinimumSize(m_template);
        m_body->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        // Installed once the list and buttons are recorded, because a resize during the steps
        // below already calls place().
        m_body->installEventFilter(this);
        QVBoxLayout* frame = window->frameLayout();
        frame->removeWidget(m_body);
        auto* splitter = new QSplitter(Qt::Horizontal, window);
        splitter->setObjectName(QStringLiteral("list_view_splitter"));
        splitter->setChildrenCollapsible(false);
        splitter->addWidget(m_body);
        view->setMinimumWidth(260);
        splitter->addWidget(view);
        splitter->setStretchFactor(0, 0);
        // With stretch 0 for the body and 1 for the view, a wider window widens the view.
        splitter->setStretchFactor(1, 1);
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 6, 6);
        row->addWidget(splitter);
        frame->addLayout(row, 1);
        frame->setSizeConstraint(QLayout::SetMinimumSize);
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        window->setSizeGripEnabled(true);
        // Qt hides a visible window when its flags change, so the state is read first and show()
        // comes last.
        bool shown = window->isVisible();
        window->setWindowFlags(window->windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
        QSize wanted = window->sizeHint().expandedTo(window->minimumSizeHint());
        wanted = QSize(wanted.width() + 560, wanted.height() + 220);
        if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
            QRect room = screen->availableGeometry();
            // The screen limits the size, but the layout's minimum wins: with 1920 x 1040
            // available, at most 1880 x 980 unless the minimum is larger.
            wanted = wanted.boundedTo(QSize(room.width() - 40, room.height() - 60)).expandedTo(window->minimumSizeHint());
            QPoint at = window->pos();
            // The left and top limits are applied last, so those edges stay on screen even when
            // the window is too big for it.
            at.setX(std::max(room.left(), std::min(at.x(), room.right() - wanted.width())));
            at.setY(std::max(room.top(), std::min(at.y(), room.bottom() - wanted.height() - 30)));
            window->move(at);
        }
        window->resize(wanted);
        place();
        if (shown) window->show();
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_body && event->type() == QEvent::Resize) place();
        // Returning false lets the body handle its own events as well.
        return false;
    }

  private:
    // The list takes the body's extra height and width; the three buttons under it stay
    // under it.
    void place() {
        // Growth over the template, never negative: a template 400 high in a body 520 high makes
        // the list 120 taller and puts the buttons 120 lower.
        int dh = std::max(0, m_body->height() - m_template.height());
        int dw = std::max(0, m_body->width() - m_template.width());
        if (m_list) m_list->setGeometry(m_listAt.adjusted(0, 0, dw, dh));
        for (const Placed& p : m_below) p.widget->setGeometry(p.at.translated(0, dh));
    }

    DialogWindow* m_window;
    SoundView* m_view;
    QWidget* m_body;
    QSize m_template;
    QWidget* m_list = nullptr;
    QRect m_listAt;
    std::vector<Placed> m_below;
};

}  // namespace

void sound_view_make_room(QWidget* window, SoundView* view) {
    if (auto* dialog = qobject_cast<DialogWindow*>(window)) new RoomMaker(dialog, view);
}
