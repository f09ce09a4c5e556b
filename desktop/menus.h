// SPDX-License-Identifier: GPL-3.0-or-later
// The menu bar. Each menu is built by one function, in a file of its own; the bar takes
// them in the order of menu_table (menu_bar.cpp). A new menu is a builder and one line in
// that table; a new item of an existing menu is a line in that menu's builder.
#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <functional>

class QAction;
class QMenu;
class QMenuBar;

using MenuBuilder = void (*)(QMenu* menu);

void build_file_menu(QMenu* menu);  // Fichier
void build_edit_menu(QMenu* menu);  // Édition
void build_view_menu(QMenu* menu);  // Affichage
void build_chip_menu(QMenu* menu);  // Puce
void build_transform_menu(QMenu* menu);  // Transformer
void build_play_menu(QMenu* menu);  // Lecture
void build_help_menu(QMenu* menu);  // Aide

// One item. `name` ("menu.item") is its object name. `enabled`, `checked`, `label` and
// `visible`, where given, are asked again after every command and tick and before the
// menu opens, so the item always shows the editor's state; an item with `checked` is a
// check item.
struct MenuItem {
    const char* name;
    QString text;
    QList<QKeySequence> keys;
    std::function<void()> run;
    std::function<bool()> enabled;
    std::function<bool()> checked;
    std::function<QString()> label;
    std::function<bool()> visible;
};

// Adds the item to the menu; after `run` the editor refreshes its title and controls.
QAction* add_menu_item(QMenu* menu, MenuItem item);
// An item that runs editor command `command` (editor/bh5220.h), as its button does.
QAction* add_command_item(QMenu* menu, const char* name, const QString& text, QList<QKeySequence> keys, int command,
                          std::function<bool()> enabled = {});

// Builds the bar over the window's controls.
QMenuBar* build_menu_bar(QWidget* window);
// Asks every item again for its state.
void refresh_menu_items();
// Forgets every item (the window has gone).
void forget_menu_items();
