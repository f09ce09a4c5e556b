// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's window as Qt sees it, for what the desktop adds to it.
#pragma once

class QAction;
class QMenuBar;
class QWidget;

// The main window (the parent of every dialog the desktop opens); null before it opens.
QWidget* desktop_window();
// The window's menu bar; null before the window opens.
QMenuBar* desktop_menu_bar();
// A menu item by its name ("file.open", "edit.undo", ...), for tests and for features
// that act on another's item; null when there is none.
QAction* desktop_action(const char* name);
