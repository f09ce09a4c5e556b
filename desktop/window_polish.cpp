// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/window_polish.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QtMath>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QStyle>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "platform/qt/dialog_window.h"
#include "synth/frame_synth.h"
#include "editor/bh5220.h"
#include "editor/file_commands.h"
#include "editor/main_window.h"

namespace {

// The fields of a frame, in the order of the field buttons.
const char* const FIELD_NAMES[FIELD_COUNT] = {"énergie", "répétition", "pitch", "k1", "k2", "k3", "k4",
                                              "k5",      "k6",         "k7",    "k8", "k9", "k10"};

QWidget* control(QWidget* window, int id) {
    auto* dialog = qobject_cast<DialogWindow*>(window);
    return dialog ? dialog->control(id) : nullptr;
}

void name(QWidget* window, int id, const QString& text, bool tip = false) {
    QWidget* w = control(window, id);
    if (!w) return;
    w->setAccessibleName(text);
    if (tip) w->setToolTip(text);
}

QString first_local_file(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return url.toLocalFile();
    return {};
}

// Space on the frame list plays or stops; a file dropped anywhere on the window opens.
class WindowFilter final : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* target, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress: {
            auto* key = static_cast<QKeyEvent*>(event);
            if (key->key() == Qt::Key_Space && key->modifiers() == Qt::NoModifier &&
                target == reinterpret_cast<QObject*>(list_box)) {
                editor_command(ID_PLAY_TOGGLE);
                return true;
            }
            return false;
        }
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto* drag = static_cast<QDropEvent*>(event);
            if (first_local_file(drag->mimeData()).isEmpty()) return false;
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            QString path = first_local_file(drop->mimeData());
            if (path.isEmpty()) return false;
            drop->acceptProposedAction();
            // Opened once the drop is over, so that a question can be asked.
            QByteArray local = QFile::encodeName(path);
            QMetaObject::invokeMethod(
                this, [local] { open_path(local.constData()); }, Qt::QueuedConnection);
            return true;
        }
        default:
            return false;
        }
    }
};

// Narrows the volume bar's "|" so that forty of them, level 4, fit in the box.
void fit_volume_bar(QWidget* window) {
    auto* bar = qobject_cast<QLineEdit*>(control(window, ID_VOLUME_BAR));
    if (!bar) return;
    QFont font = bar->font();
    double room = bar->width() - 8.0;  // frame and text margins
    double advance = QFontMetricsF(font).horizontalAdvance(QLatin1Char('|'));
    double spacing = room / 40 - advance;
    const QString full(40, QLatin1Char('|'));
    for (int i = 0; i < 20 && QFontMetricsF(font).horizontalAdvance(full) > room; i++) {
        font.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
        spacing -= 0.1;
    }
    bar->setFont(font);
}

// A push button's text keeps a few pixels from its border: a narrower face, then a
// smaller size, where the dialog font's text would touch it.
void fit_button_texts(QWidget* window) {
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        QString text = button->text();
        if (text.isEmpty()) continue;
        int room = button->width() - 8;
        QFont font = button->font();
        for (int stretch : {QFont::SemiCondensed, QFont::Condensed}) {
            if (QFontMetrics(font).horizontalAdvance(text) <= room) break;
            font.setStretch(stretch);
        }
        for (int i = 0; i < 4 && QFontMetrics(font).horizontalAdvance(text) > room; i++)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        if (font != button->font()) button->setFont(font);
    }
}

// The header row above the list, in the list's own face, moved so that its field names
// stand over the list's columns: the names are set three characters left of the fields
// they name (" 001    09     _    40    12" under "trame ener  rep pitch  k1"). The face
// is narrowed, list and header alike, until the header ends before the label on its
// right ("Global:").
void align_header(QWidget* window) {
    auto* list = qobject_cast<QListView*>(control(window, ID_FRAME_LIST));
    if (!list) return;
    QLabel* header = nullptr;
    int right = window->width();
    for (QLabel* label : window->findChildren<QLabel*>()) {
        if (label->text().startsWith(QStringLiteral("trame ener"))) header = label;
        if (label->text() == QStringLiteral("Global:")) right = label->x() - 2;
    }
    if (!header) return;
    int text_x = list->x() + list->frameWidth() +
                 list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1;
    QString text = header->text();
    QFont font = list->font();
    int stretch = font.stretch() > 0 ? font.stretch() : 100;
    auto width = [&](const QFont& f) { return QFontMetricsF(f).horizontalAdvance(QString(3, QLatin1Char(' ')) + text); };
    while (stretch > 50 && text_x + width(font) > right) font.setStretch(--stretch);
    list->setFont(font);
    header->setFont(font);
    double column = QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '));
    QRect r = header->geometry();
    r.setLeft(text_x + qRound(3 * column));
    r.setWidth(qCeil(QFontMetricsF(font).horizontalAdvance(text)) + 1);
    header->setGeometry(r);
}

}  // namespace

void polish_window(QWidget* window) {
    for (int f = 0; f < FIELD_COUNT; f++) {
        QString field = QString::fromUtf8(FIELD_NAMES[f]);
        name(window, ID_FIELD_UP + f, field + QStringLiteral(" +1"), true);
        name(window, ID_FIELD_DOWN + f, field + QStringLiteral(" -1"), true);
    }
    const int boxes[FIELD_COUNT] = {ID_ENERGY,      ID_REPEAT,      ID_PITCH,       ID_K_BASE + 1, ID_K_BASE + 2,
                                    ID_K_BASE + 3,  ID_K_BASE + 4,  ID_K_BASE + 5,  ID_K_BASE + 6, ID_K_BASE + 7,
                                    ID_K_BASE + 8,  ID_K_BASE + 9,  ID_K_BASE + 10};
    for (int f = 0; f < FIELD_COUNT; f++)
        name(window, boxes[f], QStringLiteral("Champ ") + QString::fromUtf8(FIELD_NAMES[f]));
    name(window, ID_FRAME_NUMBER, QString::fromUtf8("Numéro de trame"));
    name(window, ID_PATH, QStringLiteral("Chemin du fichier"));
    name(window, ID_VOLUME_LABEL, QStringLiteral("Volume"));
    name(window, ID_VOLUME_DOWN, QStringLiteral("Baisser le volume"), true);
    name(window, ID_VOLUME_UP, QStringLiteral("Monter le volume"), true);
    name(window, ID_FRAME_LIST, QStringLiteral("Trames de la chaîne"));
    for (int id : {ID_PLAY, ID_QUIT, ID_SAVE, ID_BROWSE, ID_LOAD, ID_APPEND, ID_LOOP, ID_HIGH_RATE, ID_MODIFY,
                   ID_DUPLICATE, ID_DELETE, ID_ENERGY_UP, ID_ENERGY_DOWN}) {
        if (QWidget* w = control(window, id)) w->setAccessibleName(w->property("text").toString());
    }
    fit_volume_bar(window);
    fit_button_texts(window);
    align_header(window);
    auto* filter = new WindowFilter(window);
    window->setAcceptDrops(true);
    window->installEventFilter(filter);
    for (QWidget* child : window->findChildren<QWidget*>()) child->installEventFilter(filter);
    polish_refresh(window);
}

void polish_refresh(QWidget* window) {
    name(window, ID_VOLUME_BAR, QStringLiteral("Volume %1 sur 4").arg(volume_level));
}
