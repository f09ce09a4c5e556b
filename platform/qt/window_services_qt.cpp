// SPDX-License-Identifier: GPL-3.0-or-later
// Window services over Qt 6 Widgets.
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <cstring>

#include "platform/qt/dialog_window.h"
#include "platform/qt/list_box.h"
#include "platform/qt/qt_text.h"
#include "platform/window_services.h"

namespace {

// Carries out Win32 dialog and control calls on Qt widgets. A dialog is built, sent WM_INITDIALOG
// and only then run or shown, so its procedure can fill the controls before they appear. Calls
// that take a handle turn it into a widget or dialog first, and report failure, zero or an
// unchecked box when that yields null. A modal dialog is deleted here once its result is read; a
// modeless one is left to the caller, who ends it with DestroyWindow.
DialogWindow* create(const DialogTemplate* dialog, DLGPROC proc, LPARAM param) {
    ensureApplication();
    auto* window = new DialogWindow(*dialog, proc);
    window->send(WM_INITDIALOG, 0, param);
    return window;
}

// Tries the same widget kinds as SetWindowTextA, so a text set there is read back from the same
// property. Check boxes and push buttons both count as QAbstractButton.
QString textOf(QWidget* widget) {
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) return edit->text();
    if (auto* label = qobject_cast<QLabel*>(widget)) return label->text();
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) return button->text();
    return widget->windowTitle();
}

}  // namespace

INT_PTR DialogBoxIndirectParamA(HINSTANCE, const DialogTemplate* dialog, HWND, DLGPROC proc, LPARAM param) {
    DialogWindow* window = create(dialog, proc, param);
    // The procedure may already have ended the dialog during WM_INITDIALOG; exec is then skipped
    // and the stored result used. The result must be read before the delete below.
    INT_PTR result = window->ended() ? window->endResult() : (window->exec(), window->endResult());
    delete window;
    return result;
}

HWND CreateDialogIndirectParamA(HINSTANCE, const DialogTemplate* dialog, HWND, DLGPROC proc, LPARAM param) {
    DialogWindow* window = create(dialog, proc, param);
    window->show();
    return window->handle();
}

BOOL DestroyWindow(HWND window) {
    QWidget* widget = widgetOf(window);
    if (!widget) return FALSE;
    delete widget;
    return TRUE;
}

BOOL EndDialog(HWND dialog, INT_PTR result) {
    DialogWindow* window = dialogOf(dialog);
    if (!window) return FALSE;
    window->end(result);
    return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
    DialogWindow* window = dialogOf(dialog);
    return window ? reinterpret_cast<HWND>(window->control(id)) : nullptr;
}

UINT GetDlgItemTextA(HWND dialog, int id, char* text, int size) {
    if (!text || size <= 0) return 0;
    // Written before the lookup, so an unknown control leaves the caller an empty string.
    text[0] = '\0';
    HWND item = GetDlgItem(dialog, id);
    if (!item) return 0;
    QByteArray bytes = toCp1252(textOf(widgetOf(item)));
    // One byte is kept for the NUL: with size 5, the 7 bytes of "Bonjour" are cut to "Bonj" and 4
    // is returned.
    int n = bytes.size() < size - 1 ? static_cast<int>(bytes.size()) : size - 1;
    std::memcpy(text, bytes.constData(), static_cast<size_t>(n));
    text[n] = '\0';
    return static_cast<UINT>(n);
}

BOOL SetDlgItemTextA(HWND dialog, int id, const char* text) {
    HWND item = GetDlgItem(dialog, id);
    return item ? SetWindowTextA(item, text) : FALSE;
}

BOOL SetWindowTextA(HWND window, const char* text) {
    QWidget* widget = widgetOf(window);
    if (!widget) return FALSE;
    QString value = fromCp1252(text);
    if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        edit->setText(value);
        // setText leaves the cursor at the end, which would scroll a long text to its tail.
        edit->setCursorPosition(0);
    } else if (auto* label = qobject_cast<QLabel*>(widget)) {
        label->setText(value);
    } else if (auto* button = qobject_cast<QAbstractButton*>(widget)) {
        button->setText(value);
    } else {
        widget->setWindowTitle(value);
    }
    return TRUE;
}

BOOL EnableWindow(HWND window, BOOL enable) {
    QWidget* widget = widgetOf(window);
    if (!widget) return FALSE;
    // Read before the change, because the result tells the earlier state. Qt also counts a widget
    // inside a disabled parent as disabled.
    BOOL was_disabled = widget->isEnabled() ? FALSE : TRUE;
    widget->setEnabled(enable != FALSE);
    return was_disabled;
}

BOOL IsWindowEnabled(HWND window) {
    QWidget* widget = widgetOf(window);
    return widget && widget->isEnabled() ? TRUE : FALSE;
}

UINT IsDlgButtonChecked(HWND dialog, int id) {
    auto* box = qobject_cast<QCheckBox*>(widgetOf(GetDlgItem(dialog, id)));
    return box && box->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check) {
    auto* box = qobject_cast<QCheckBox*>(widgetOf(GetDlgItem(dialog, id)));
    if (!box) return FALSE;
    // Values other than BST_CHECKED clear the box.
    box->setChecked(check == BST_CHECKED);
    return TRUE;
}

LRESULT SendMessageA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    QWidget* widget = widgetOf(window);
    if (!widget) return 0;
    // List boxes and dialogs are the two kinds that take messages here; other widgets answer 0.
    if (auto* list = qobject_cast<ListBox*>(widget)) return list->message(message, wparam, lparam);
    if (auto* dialog = qobject_cast<DialogWindow*>(widget)) return dialog->send(message, wparam, lparam);
    return 0;
}

HWND SetFocus(HWND window) {
    // Taken before the focus moves, since the caller gets the previous holder.
    HWND previous = GetFocus();
    if (QWidget* widget = widgetOf(window)) widget->setFocus(Qt::OtherFocusReason);
    return previous;
}

HWND GetActiveWindow() {
    // Before an application object exists there is no active window to ask for.
    return reinterpret_cast<HWND>(QApplication::instance() ? QApplication::activeWindow() : nullptr);
}

HWND GetFocus() {
    return reinterpret_cast<HWND>(QApplication::instance() ? QApplication::focusWidget() : nullptr);
}

UINT_PTR SetTimer(HWND window, UINT_PTR id, UINT milliseconds, TIMERPROC) {
    DialogWindow* dialog = dialogOf(window);
    if (!dialog) return 0;
    dialog->startTimer(id, milliseconds);
    // Zero also means failure, so callers should pass a nonzero id. The timer procedure argument
    // is ignored.
    return id;
}

BOOL KillTimer(HWND window, UINT_PTR id) {
    DialogWindow* dialog = dialogOf(window);
    return dialog && dialog->stopTimer(id) ? TRUE : FALSE;
}
