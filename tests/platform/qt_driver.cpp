// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/platform/qt_driver.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QEventLoop>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <deque>

#include <gtest/gtest.h>

#include "platform/cp1252.h"

namespace {

// Acts as the user of Qt dialogs from test code, taking each window as an HWND that is
// reinterpreted as a QWidget pointer. Most input functions bring the dialog to the front and then
// send mouse or key events through QTest. Answers to modal windows are queued before the command
// that opens them; a repeating timer then matches the front answer to the active modal window,
// records what it showed and closes it. The queue, the records and the timer are shared by the
// whole program, so they carry over from one test to the next unless cleared.
QWidget* dialogWidget(HWND dialog) { return reinterpret_cast<QWidget*>(dialog); }
QWidget* control(HWND dialog, int id) { return reinterpret_cast<QWidget*>(GetDlgItem(dialog, id)); }

// `chooser` tells which kind of modal window the answer is for, and `value` is then a path or a
// button label. An answer of the wrong kind for the open window stays at the front and holds back
// those behind it.
struct Answer {
    bool chooser;
    std::string value;
    int wait_ms = 0;          // how long the box stays open before the answer
    std::string filter = {};  // a chooser's filter to choose first, by its label
};
std::deque<Answer> answers;
std::vector<UiBox> boxes;
std::vector<UiChooser> choosers;
QTimer* responder = nullptr;

// A QPointer turns null when its widget is destroyed, so a later box that happens to get the same
// address still restarts the clock.
QPointer<QWidget> seen_modal;
QElapsedTimer seen_for;

// Runs on each timer tick and handles at most one modal window. Returning before the pop leaves
// the answer queued, so the next tick tries again.
void respond() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || answers.empty()) return;
    // The wait counts from the first tick that finds this window with an answer queued, not from
    // the moment it was opened.
    if (modal != seen_modal) {
        seen_modal = modal;
        seen_for.start();
    }
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
        if (answers.front().chooser) return;
        if (seen_for.elapsed() < answers.front().wait_ms) return;
        // Copied out first, since the pop destroys the front element.
        std::string button = answers.front().value;
        answers.pop_front();
        // Recorded before the button search, so the box is listed even when no button matches.
        boxes.push_back({box->windowTitle().toStdString(), box->text().toStdString()});
        for (QAbstractButton* b : box->buttons()) {
            // Qt's own boxes mark their access keys ("&Oui").
            if (b->text().remove(QLatin1Char('&')).toStdString() == button) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        }
        // No button has the wanted label: the test fails, but the box is still closed so that the
        // command waiting on it can return.
        ADD_FAILURE_AT(__FILE__, __LINE__);
        box->done(0);
        return;
    }
    if (auto* chooser = qobject_cast<QFileDialog*>(modal)) {
        if (!answers.front().chooser) return;
        std::string path = answers.front().value;
        std::string filter = answers.front().filter;
        answers.pop_front();
        // This is the object name of the line edit in Qt's own file dialog; a native dialog has no
        // such child and gives null.
        auto* name = chooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        // Taken before the filter or the name is changed, so the record shows the state in which
        // the chooser opened.
        UiChooser seen{chooser->directory().absolutePath().toStdString(),
                       name ? name->text().toStdString() : std::string()};
        for (const QString& f : chooser->nameFilters()) seen.filters.push_back(f.toStdString());
        seen.filter = chooser->selectedNameFilter().toStdString();
        seen.title = chooser->windowTitle().toStdString();
        choosers.push_back(seen);
        if (!filter.empty()) {
            // The label must be followed by " (", so "WAV" picks "WAV (*.wav)" but not "WAV files
            // (*.wav)".
            for (const QString& f : chooser->nameFilters())
                if (f.startsWith(QString::fromStdString(filter + " ("))) chooser->selectNameFilter(f);
        }
        // An empty path cancels, and so does a chooser without a name field, where there is
        // nowhere to type.
        if (path.empty() || !name) {
            chooser->reject();
            return;
        }
        // The name typed over the preselected one: as with typing, the selection in the
        // file list goes, since it would otherwise win over the typed name.
        for (auto* view : chooser->findChildren<QAbstractItemView*>()) view->clearSelection();
        name->setText(QString::fromStdString(path));
        // Accepted once this answer has returned, so that a question the chooser asks
        // (whether to replace a file) can be answered in turn.
        QPointer<QFileDialog> open = chooser;
        // With the chooser as context object, the call is dropped if the chooser is destroyed
        // first.
        QTimer::singleShot(0, chooser, [open, path] {
            // accept() is protected in QFileDialog, so it is called by name through the
            // meta-object. The direct connection runs it at once, which lets the check below see
            // its outcome.
            QMetaObject::invokeMethod(open, "accept", Qt::DirectConnection);
            if (open && open->isVisible()) {
                // A folder was typed, or the replacement refused: the chooser stays.
                ADD_FAILURE() << "the chooser did not take " << path;
                open->reject();
            }
        });
    }
}

// A user acts on the window in front: after a message box or the chooser has closed,
// the dialog is brought to the front again.
void bringToFront(HWND dialog) {
    QWidget* w = dialogWidget(dialog);
    if (QApplication::activeWindow() != w) {
        // activateWindow() only asks the window system, which may act later; setActiveWindow()
        // updates Qt's own idea of the active window immediately.
        w->activateWindow();
        QApplication::setActiveWindow(w);
    }
}

// Can be called any number of times: the timer is made once, ticks every 5 ms and belongs to the
// application object.
void startResponder() {
    if (responder) return;
    responder = new QTimer(qApp);
    QObject::connect(responder, &QTimer::timeout, respond);
    responder->start(5);
}

}  // namespace


void ui_click(HWND dialog, int id) {
    bringToFront(dialog);
    QWidget* w = control(dialog, id);
    // A failed ASSERT leaves only this function; the calling test runs on.
    ASSERT_NE(w, nullptr) << "control " << id;
    QTest::mouseClick(w, Qt::LeftButton);
}

void ui_type(HWND dialog, int id, const std::string& text) {
    bringToFront(dialog);
    auto* edit = qobject_cast<QLineEdit*>(control(dialog, id));
    ASSERT_NE(edit, nullptr) << "edit " << id;
    edit->setFocus();
    // Moves the cursor to the end and drops any selection, so the keys append instead of replacing
    // the text.
    edit->end(false);
    QTest::keyClicks(edit, QString::fromStdString(text));
}

void ui_key(HWND dialog, UiKey key) {
    bringToFront(dialog);
    QWidget* target = QApplication::focusWidget();
    // With the focus nowhere or in another window, the key goes to the dialog itself.
    if (!target || target->window() != dialogWidget(dialog)) target = dialogWidget(dialog);
    Qt::Key code = key == UiKey::Return ? Qt::Key_Return : key == UiKey::Enter ? Qt::Key_Enter : Qt::Key_Escape;
    QTest::keyClick(target, code);
}

void ui_close(HWND dialog) { dialogWidget(dialog)->close(); }

void ui_select_line(HWND dialog, int id, int line) {
    bringToFront(dialog);
    auto* view = qobject_cast<QListView*>(control(dialog, id));
    ASSERT_NE(view, nullptr);
    // Pending events and the item layout must be done first, or the rectangle read below could be
    // out of date.
    QApplication::processEvents();
    view->doItemsLayout();
    QModelIndex index = view->model()->index(line, 0);
    ASSERT_TRUE(index.isValid()) << "line " << line;
    // A line scrolled out of view has its rectangle outside the viewport, where a click would miss
    // it.
    view->scrollTo(index);
    QApplication::processEvents();
    QRect rect = view->visualRect(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rect.center());
}

void ui_check(HWND dialog, int id, bool checked) {
    bringToFront(dialog);
    auto* box = qobject_cast<QCheckBox*>(control(dialog, id));
    ASSERT_NE(box, nullptr);
    // A click toggles the box, so it is sent only when the state differs.
    if (box->isChecked() != checked) QTest::mouseClick(box, Qt::LeftButton);
}

void ui_wait(int milliseconds) {
    startResponder();
    // An event loop of its own, so that every timer tick due in the time is delivered.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

std::string ui_text(HWND dialog, int id) {
    // Texts beyond 4095 bytes are cut, the last byte being the terminator.
    char text[4096];
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return cp1252_to_utf8(text);
}

std::vector<std::string> ui_list_lines(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    std::vector<std::string> lines;
    LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
    char text[4096];
    for (LRESULT i = 0; i < count; i++) {
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        lines.emplace_back(text);
    }
    return lines;
}

int ui_list_top(HWND dialog, int id) {
    return static_cast<int>(SendMessageA(GetDlgItem(dialog, id), LB_GETTOPINDEX, 0, 0));
}

void ui_activate(HWND dialog) {
    QWidget* w = dialogWidget(dialog);
    w->activateWindow();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

bool ui_has_focus(HWND dialog, int id) { return QApplication::focusWidget() == control(dialog, id); }
bool ui_visible(HWND dialog) { return dialogWidget(dialog)->isVisible(); }
std::string ui_title(HWND dialog) { return dialogWidget(dialog)->windowTitle().toStdString(); }

UiRect ui_rect(HWND dialog, int id) {
    // geometry() is relative to the control's parent widget, not to the screen.
    QRect r = control(dialog, id)->geometry();
    return {r.x(), r.y(), r.width(), r.height()};
}

void ui_units(HWND dialog, double* x, double* y) {
    // The dialog's controls fill 345 x 365 units (a menu bar may sit above them).
    QWidget* body = dialogWidget(dialog)->findChild<QWidget*>(QStringLiteral("body"));
    // A body of 690 x 730 pixels gives 2.0 pixels per unit both ways.
    QSize size = (body ? body : dialogWidget(dialog))->size();
    *x = size.width() / 345.0;
    *y = size.height() / 365.0;
}

std::string ui_font_family(HWND dialog, int id) {
    QWidget* w = id == ID_NONE ? dialogWidget(dialog) : control(dialog, id);
    return w->font().family().toStdString();
}

bool ui_fixed_pitch(HWND dialog, int id) {
    QFontMetrics m(control(dialog, id)->font());
    // Compares a narrow letter with a wide one: only equal advances count as fixed pitch.
    return m.horizontalAdvance(QLatin1Char('i')) == m.horizontalAdvance(QLatin1Char('W'));
}

bool ui_enabled(HWND dialog, int id) { return control(dialog, id)->isEnabled(); }

// A subclass reports the listed Qt class it derives from; other widgets give their own class name,
// and a missing control gives an empty string.
std::string ui_kind(HWND dialog, int id) {
    QWidget* w = control(dialog, id);
    if (qobject_cast<QPushButton*>(w)) return "QPushButton";
    if (qobject_cast<QCheckBox*>(w)) return "QCheckBox";
    if (qobject_cast<QLineEdit*>(w)) return "QLineEdit";
    if (qobject_cast<QLabel*>(w)) return "QLabel";
    if (qobject_cast<QListView*>(w)) return "QListView";
    return w ? w->metaObject()->className() : "";
}

// Returns at once; the answer is given later, when an event loop runs the timer.
void ui_answer_box(const std::string& button, int wait_ms) {
    startResponder();
    answers.push_back({false, button, wait_ms});
}

void ui_answer_chooser(const std::string& path) {
    startResponder();
    answers.push_back({true, path});
}

void ui_answer_chooser_filter(const std::string& path, const std::string& filter) {
    startResponder();
    answers.push_back({true, path, 0, filter});
}

std::vector<UiBox>& ui_boxes() { return boxes; }
std::vector<UiChooser>& ui_choosers() { return choosers; }
int ui_answers_pending() { return static_cast<int>(answers.size()); }

// The count must be read before the queue is cleared.
int ui_drop_answers() {
    int n = ui_answers_pending();
    answers.clear();
    return n;
}

bool ui_screenshot(HWND dialog, const std::string& png_path) {
    return dialogWidget(dialog)->grab().save(QString::fromStdString(png_path), "PNG");
}
