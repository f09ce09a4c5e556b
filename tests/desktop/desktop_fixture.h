// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's window with the desktop around it (menu bar, drops, settings), driven as
// a user drives it. Settings go to a folder of the test run's own.
#pragma once

#include <QAbstractButton>
#include <QAction>
#include <QDialog>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QSettings>
#include <QTest>

#include <cstdlib>

#include "desktop/desktop.h"
#include "desktop/desktop_window.h"
#include "desktop/menus.h"
#include "desktop/settings.h"
#include "tests/editor/editor_fixture.h"
#include "editor/document.h"
#include "editor/editor_shell.h"

// An item's text without its access-key marks.
inline std::string plain_text(const QAction* action) {
    return action ? QString(action->text()).remove(QLatin1Char('&')).toStdString() : std::string();
}

// A named control of a dialog, and a click on a named button of it.
template <class T>
T* dialog_child(QWidget* d, const char* name) {
    T* w = d->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
}

inline void dialog_click(QWidget* d, const char* button) {
    QTest::mouseClick(dialog_child<QAbstractButton>(d, button), Qt::LeftButton);
    ui_wait(5);
}

class DesktopEditor : public Editor {
  protected:
    void SetUp() override {
        // One folder for the test binary's run, gone when it ends.
        static TempDir settings_dir;
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QString::fromStdString(settings_dir.path.string()));
        desktop_install();
        // Cleared before the window opens too: it reads what it remembers as it opens.
        desktop_settings().clear();
        Editor::SetUp();
        desktop_settings().clear();
    }

    void TearDown() override {
        Editor::TearDown();
        editor_shell_install(nullptr);
    }

    QWidget* window() { return reinterpret_cast<QWidget*>(dlg); }

    QAction* action(const char* name) {
        QAction* a = desktop_action(name);
        EXPECT_NE(a, nullptr) << name;
        return a;
    }

    // Presses keys as the user does, on the widget that has the focus.
    void keys(const char* sequence) {
        // A user acts on the window in front: it is back there after a box or chooser.
        if (QApplication::activeWindow() != window()) {
            window()->activateWindow();
            QApplication::setActiveWindow(window());
        }
        QWidget* target = QApplication::focusWidget();
        if (!target || target->window() != window()) target = window();
        QTest::keySequence(target, QKeySequence(QString::fromLatin1(sequence)));
        ui_wait(5);
    }
};
