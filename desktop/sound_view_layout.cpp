#include "desktop/sound_view_layout.h"

#include <QAbstractItemView>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QStyledItemDelegate>

#include <algorithm>
#include <vector>

#include "desktop/sound_view_widget.h"
#include "ui/selection_play.h"

namespace {

// Frames of the view's range, tinted in the list as well.
class RangeDelegate final : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        int row = index.row();
        if (frame_range.first >= 0 && frame_range.last > frame_range.first && row >= frame_range.first &&
            row <= frame_range.last) {
            QColor tint = option.palette.highlight().color();
            tint.setAlpha(70);
            painter->fillRect(option.rect, tint);
        }
        QStyledItemDelegate::paint(painter, option, index);
    }
};

struct Placed {
    QWidget* widget;
    QRect at;  // in the template's own size
};

class RoomMaker final : public QObject {
  public:
    RoomMaker(QWidget* window, SoundView* view) : QObject(window), m_window(window), m_view(view) {
        m_template = window->size();
        m_list = window->findChild<QWidget*>(QStringLiteral("900"));
        for (const char* id : {"1", "2", "4"})
            if (auto* w = window->findChild<QWidget*>(QString::fromLatin1(id))) m_below.push_back({w, w->geometry()});
        if (m_list) {
            m_listAt = m_list->geometry();
            if (auto* items = qobject_cast<QAbstractItemView*>(m_list)) items->setItemDelegate(new RangeDelegate(items));
        }
        window->setMinimumSize(m_template.width() + 260, m_template.height());
        window->setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        if (auto* dialog = qobject_cast<QDialog*>(window)) dialog->setSizeGripEnabled(true);
        bool shown = window->isVisible();
        window->setWindowFlags(window->windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
        window->installEventFilter(this);
        QSize wanted(m_template.width() + 820, m_template.height() + 220);
        if (QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
            QRect room = screen->availableGeometry();
            wanted = wanted.boundedTo(QSize(room.width() - 40, room.height() - 60)).expandedTo(window->minimumSize());
            QPoint at = window->pos();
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
        if (watched == m_window && event->type() == QEvent::Resize) place();
        return false;
    }

  private:
    void place() {
        int dh = std::max(0, m_window->height() - m_template.height());
        int right = m_template.width();
        int top = 6;
        if (m_list) {
            m_list->setGeometry(m_listAt.adjusted(0, 0, 0, dh));
            right = m_listAt.right() + 1;
        }
        for (const Placed& p : m_below) p.widget->setGeometry(p.at.translated(0, dh));
        m_view->setGeometry(right + 6, top, std::max(100, m_window->width() - right - 12),
                            std::max(100, m_window->height() - top - 6));
    }

    QWidget* m_window;
    SoundView* m_view;
    QSize m_template;
    QWidget* m_list = nullptr;
    QRect m_listAt;
    std::vector<Placed> m_below;
};

}  // namespace

void sound_view_make_room(QWidget* window, SoundView* view) { new RoomMaker(window, view); }
