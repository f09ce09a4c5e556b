// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/qt/dialog_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QLocale>
#include <QTranslator>
#include <QVBoxLayout>
#include <QPushButton>
#include <QTimer>

#include <algorithm>

#include "platform/qt/list_box.h"
#include "platform/qt/qt_text.h"

namespace {

// The family is looked up first because QFont accepts an unknown name and silently substitutes
// another face.
QFont templateFont(const DialogTemplate& dialog) {
    QString family = QString::fromLatin1(dialog.font ? dialog.font : "");
    QFont font;
    if (!family.isEmpty() && QFontDatabase::hasFamily(family)) {
        font = QFont(family);
    } else {
        // The template's face is usually missing here: the system's sans-serif face.
        font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    }
    font.setPointSize(dialog.point_size > 0 ? dialog.point_size : 8);
    return font;
}

}  // namespace

// The order matters: the font gives the dialog units, and build() turns every template rectangle
// into pixels with them. The procedure is not called from here.
DialogWindow::DialogWindow(const DialogTemplate& dialog, DLGPROC proc) : QDialog(nullptr), m_proc(proc) {
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setObjectName(QString::fromLatin1(dialog.name));
    m_font = templateFont(dialog);
    setFont(m_font);
    // Average character width over the alphabet, rounded, and the character height.
    QFontMetrics metrics(m_font);
    int width = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The string has 52 letters, so width / 26 is twice the average; adding 1 before halving
    // rounds it. A width of 338 gives 13, then 7 pixels, and 1.75 pixels per horizontal unit.
    int average = (width / 26 + 1) / 2;
    m_unitX = average / 4.0;
    m_unitY = metrics.height() / 8.0;
    build(dialog);
}

// Position and size are rounded separately, so two controls that touch in dialog units can end up
// a pixel apart or overlapping.
QRect DialogWindow::toPixels(int x, int y, int cx, int cy) const {
    return QRect(qRound(x * m_unitX), qRound(y * m_unitY), qRound(cx * m_unitX), qRound(cy * m_unitY));
}

// Computed once, when build() meets the first fixed-font control, and then cached. It measures all
// fixed static texts of the template, not just the current one, so that controls built earlier and
// later share one width.
QFont DialogWindow::fixedFont(const DialogTemplate& dialog) {
    if (m_fixedReady) return m_fixed;
    m_fixedReady = true;
    m_fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    m_fixed.setPointSize(m_font.pointSize());
    // A fixed face is wider than the dialog's own: narrow it, all fixed controls alike so
    // that their columns still match, until every fixed static text fits its control.
    int stretch = 100;
    QFontMetrics metrics(m_fixed);
    for (int i = 0; i < dialog.item_count; i++) {
        const DialogItem& item = dialog.items[i];
        if (item.font != ItemFont::Fixed || item.kind != ControlKind::Static) continue;
        int needed = metrics.horizontalAdvance(fromCp1252(item.text));
        int room = toPixels(item.x, item.y, item.cx, item.cy).width();
        // The tightest control sets the stretch: 90 pixels of room for a text of 120 gives 75
        // percent. Below 50 percent the face is not narrowed further, and a text may then be cut.
        if (needed > room) stretch = std::min(stretch, 100 * room / needed);
    }
    if (stretch < 100) m_fixed.setStretch(std::max(stretch, 50));
    return m_fixed;
}

// Creates the controls in template order, which is also Qt's default tab order. They are children
// of m_body, so Qt deletes them with the dialog; m_controls only points at them.
void DialogWindow::build(const DialogTemplate& dialog) {
    QRect frame = toPixels(dialog.x, dialog.y, dialog.cx, dialog.cy);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setFixedSize(frame.size());
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addWidget(m_body);
    // The dialog takes the size its layout asks for: the user cannot resize it, and it grows by
    // itself when a view is added around the body.
    m_layout->setSizeConstraint(QLayout::SetFixedSize);
    move(frame.topLeft());
    setWindowTitle(fromCp1252(dialog.caption));
    for (int i = 0; i < dialog.item_count; i++) {
        const DialogItem& item = dialog.items[i];
        QString text = fromCp1252(item.text);
        QWidget* widget = nullptr;
        switch (item.kind) {
        case ControlKind::GroupBox:
            widget = new QGroupBox(text, m_body);
            break;
        case ControlKind::Static: {
            auto* label = new QLabel(text, m_body);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
            widget = label;
            break;
        }
        case ControlKind::Edit: {
            auto* edit = new QLineEdit(text, m_body);
            edit->setFrame((item.style & WS_BORDER) != 0);
            edit->setReadOnly((item.style & ES_READONLY) != 0);
            widget = edit;
            break;
        }
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            auto* button = new QPushButton(text, m_body);
            // In a QDialog push buttons are auto-default unless told otherwise; this leaves the
            // Enter key to keyPressEvent alone.
            button->setAutoDefault(false);
            int id = item.id;
            connect(button, &QPushButton::clicked, this, [this, id, button] { command(id, BN_CLICKED, button); });
            widget = button;
            break;
        }
        case ControlKind::AutoCheckBox: {
            auto* box = new QCheckBox(text, m_body);
            int id = item.id;
            // clicked, unlike toggled, is not emitted by setChecked, so a procedure that sets the
            // box itself gets no command back.
            connect(box, &QCheckBox::clicked, this, [this, id, box] { command(id, BN_CLICKED, box); });
            widget = box;
            break;
        }
        case ControlKind::ListBox: {
            auto* list = new ListBox(m_body);
            list->setVerticalScrollBarPolicy((item.style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
            list->setHorizontalScrollBarPolicy((item.style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn
                                                                         : Qt::ScrollBarAsNeeded);
            widget = list;
            break;
        }
        }
        widget->setGeometry(toPixels(item.x, item.y, item.cx, item.cy));
        widget->setEnabled((item.style & WS_DISABLED) == 0);
        widget->setFont(item.font == ItemFont::Fixed ? fixedFont(dialog) : m_font);
        // Controls with ID_NONE cannot be found through control(). If two items share an
        // identifier, the later one takes the map entry.
        if (item.id != ID_NONE) {
            widget->setObjectName(QString::number(item.id));
            m_controls[item.id] = widget;
        }
    }
}

QWidget* DialogWindow::control(int id) const {
    auto it = m_controls.find(id);
    return it == m_controls.end() ? nullptr : it->second;
}

int DialogWindow::controlId(const QWidget* control) const {
    for (const auto& [id, widget] : m_controls)
        if (widget == control) return id;
    return ID_NONE;
}

// m_inside is a depth rather than a flag, because calls can nest: a timer may fire while the
// procedure is running a message box.
INT_PTR DialogWindow::send(UINT message, WPARAM wparam, LPARAM lparam) {
    if (!m_proc) return 0;
    m_inside++;
    INT_PTR handled = m_proc(handle(), message, wparam, lparam);
    m_inside--;
    return handled;
}

// All button, key and close commands pass through here, and none reaches the procedure once the
// dialog has ended. The identifier travels in the low 16 bits of wparam, the notification in the
// high ones.
void DialogWindow::command(int id, WORD notification, QWidget* from) {
    if (m_ended) return;
    send(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), notification), reinterpret_cast<LPARAM>(from));
}

void DialogWindow::startTimer(UINT_PTR id, UINT milliseconds) {
    // A reference into the map: a new identifier gets a null entry that is filled below. An
    // existing timer is only restarted with the new interval, so timeout stays connected once and
    // does not send WM_TIMER twice.
    QTimer*& timer = m_timers[id];
    if (!timer) {
        timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this, id] {
            if (!m_ended) send(WM_TIMER, id, 0);
        });
    }
    timer->start(static_cast<int>(milliseconds));
}

// The timer object stays in the map for a later start, so true means that the identifier was
// started at some time, not that it was still running.
bool DialogWindow::stopTimer(UINT_PTR id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end()) return false;
    it->second->stop();
    return true;
}

void DialogWindow::end(INT_PTR result) {
    m_result = result;
    // Set before done(), so that whatever closing the dialog sets off finds it ended and sends no
    // more commands. m_result keeps the full value, which done() narrows to int.
    m_ended = true;
    for (auto& [id, timer] : m_timers) timer->stop();
    done(static_cast<int>(result));
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A push button with the focus is pressed; anywhere else the default button (1).
        if (auto* button = qobject_cast<QPushButton*>(focusWidget())) {
            // click() emits clicked, so the command goes out through the connection made in
            // build(), and a disabled button stays silent.
            button->click();
        } else {
            command(IDOK, BN_CLICKED, control(IDOK));
        }
        event->accept();
        return;
    case Qt::Key_Escape:
        // Sent even when the template has no Cancel control; lparam is then null.
        command(IDCANCEL, BN_CLICKED, control(IDCANCEL));
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

// Once end() has run, the close goes through; before that it is refused, and only the procedure
// can close the dialog, by way of end().
void DialogWindow::closeEvent(QCloseEvent* event) {
    if (m_ended) {
        event->accept();
        return;
    }
    // The close box is the Cancel command; the procedure decides.
    event->ignore();
    command(IDCANCEL, BN_CLICKED, control(IDCANCEL));
}

// The base class's reject() is deliberately not called, as it would close the dialog without
// asking the procedure.
void DialogWindow::reject() {
    if (!m_ended) command(IDCANCEL, BN_CLICKED, control(IDCANCEL));
}

void ensureApplication() {
    if (QApplication::instance()) return;
    // QApplication keeps references to argc and argv for its whole life, so they must be static.
    // The object is never deleted and lasts until the process exits.
    static int argc = 1;
    static char name[] = "brantholm";
    static char* argv[] = {name, nullptr};
    new QApplication(argc, argv);
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    // Needs the application object made above as its parent. If the catalogue cannot be loaded,
    // Qt's own texts simply stay untranslated.
    auto* translator = new QTranslator(qApp);
    if (translator->load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(translator);
}

// Valid only for handles made from a QWidget pointer, which is why handle() casts to QWidget*
// before reinterpreting.
QWidget* widgetOf(HWND window) { return reinterpret_cast<QWidget*>(window); }

DialogWindow* dialogOf(HWND window) {
    // Starts at the widget itself and climbs through its parents: a control leads to the body,
    // then to the dialog. A null handle skips the loop and gives null.
    for (QWidget* w = widgetOf(window); w; w = w->parentWidget())
        if (auto* dialog = qobject_cast<DialogWindow*>(w)) return dialog;
    return nullptr;
}
