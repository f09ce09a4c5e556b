// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QVBoxLayout>
#include <vector>

#include "desktop/desktop_window.h"
#include "desktop/menus.h"
#include "platform/qt/chooser_title.h"
#include "platform/qt/dialog_window.h"
#include "editor/main_window.h"

namespace {

// Builds the menu bar from menu_table and keeps its items in step with the editor.
// build_menu_bar() runs each entry's builder, whose add_menu_item() calls create an action,
// connect its click and store its state functions in `menus`. refresh_menu_items() then asks those
// functions again, among other times when a menu is about to open. `menus` is shared by the whole
// file and describes one bar at a time.
struct MenuEntry {
    const char* name;
    const char* title;
    MenuBuilder build;
};

// The menus, left to right.
const MenuEntry menu_table[] = {
    {"file", "&Fichier", build_file_menu},
    {"edit", "É&dition", build_edit_menu},
    // A view, chip or transform menu stands here, in that order.
    {"view", "&Affichage", build_view_menu},
    {"chip", "&Puce", build_chip_menu},
    {"transform", "&Transformer", build_transform_menu},
    {"play", "&Lecture", build_play_menu},
    {"help", "A&ide", build_help_menu},
};

// `action` is not owned here: it is a child of its menu and dies with it, so an entry must not be
// refreshed after the bar is gone.
struct ItemState {
    QAction* action;
    std::function<bool()> enabled;
    std::function<bool()> checked;
    std::function<QString()> label;
    std::function<bool()> visible;
};
// The window's menu bar and the items it refreshes.
struct MenuBar {
    std::vector<ItemState> items;
    QMenuBar* bar = nullptr;
};

MenuBar menus;

void refresh(const ItemState& item) {
    // Calling an empty std::function throws, so each one is tested first; a property without a
    // function keeps the value it was created with.
    if (item.enabled) item.action->setEnabled(item.enabled());
    if (item.checked) item.action->setChecked(item.checked());
    if (item.visible) item.action->setVisible(item.visible());
    if (item.label) {
        QString text = item.label();
        if (item.action->text() != text) item.action->setText(text);
    }
}

}  // namespace

QAction* add_menu_item(QMenu* menu, MenuItem item) {
    auto* action = new QAction(item.text, menu);
    action->setObjectName(QString::fromLatin1(item.name));
    if (!item.keys.isEmpty()) action->setShortcuts(item.keys);
    action->setCheckable(static_cast<bool>(item.checked));
    std::function<void()> run = std::move(item.run);
    // `action` is also the connection's context, so the connection ends with it.
    QObject::connect(action, &QAction::triggered, action, [run, action] {
        // A chooser the item opens is titled by it: "Ajouter à la suite", "Exporter".
        QString title = action->text().remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0);
        // U+2026 is the ellipsis: "E&xporter…" lost its & above and loses this here, which leaves
        // "Exporter".
        title.remove(QChar(0x2026));
        chooser_title_for_next(title.trimmed());
        if (run) run();
        // Clears the title in case `run` opened no chooser; otherwise a later, unrelated one could
        // take it.
        chooser_title_for_next(QString());
        editor_refresh();
    });
    menu->addAction(action);
    menus.items.push_back({action, std::move(item.enabled), std::move(item.checked), std::move(item.label),
                     std::move(item.visible)});
    // Sets the state at once instead of waiting for the first refresh; an item made with an empty
    // text, such as a recent file, gets its label here.
    refresh(menus.items.back());
    return action;
}

QAction* add_command_item(QMenu* menu, const char* name, const QString& text, QList<QKeySequence> keys, int command,
                          std::function<bool()> enabled) {
    return add_menu_item(menu, {name, text, std::move(keys), [command] { editor_command(command); },
                                std::move(enabled), {}, {}, {}});
}

QMenuBar* build_menu_bar(QWidget* window) {
    // Must come before the builders, which append to the same list: entries left from an earlier
    // bar would be refreshed along with the new ones.
    forget_menu_items();
    menus.bar = new QMenuBar(window);
    menus.bar->setObjectName(QStringLiteral("menu_bar"));
    for (const MenuEntry& entry : menu_table) {
        QMenu* menu = menus.bar->addMenu(QString::fromUtf8(entry.title));
        menu->setObjectName(QString::fromLatin1(entry.name));
        entry.build(menu);
        // Refreshes the items of the whole bar, not just those of the menu being opened.
        QObject::connect(menu, &QMenu::aboutToShow, menu, refresh_menu_items);
    }
    if (auto* dialog = qobject_cast<DialogWindow*>(window)) dialog->frameLayout()->setMenuBar(menus.bar);
    // Drops the action pointers as the bar dies, so a late refresh_menu_items() has nothing to
    // walk and desktop_menu_bar() and desktop_action() return null.
    QObject::connect(menus.bar, &QObject::destroyed, [] {
        menus.items.clear();
        menus.bar = nullptr;
    });
    return menus.bar;
}

void refresh_menu_items() {
    for (const ItemState& item : menus.items) refresh(item);
}

void forget_menu_items() { menus.items.clear(); }

QMenuBar* desktop_menu_bar() { return menus.bar; }

QAction* desktop_action(const char* name) {
    if (!menus.bar) return nullptr;
    // The search goes down through the menus to their actions, by the object name add_menu_item()
    // set, so item names have to be unique across the bar.
    return menus.bar->findChild<QAction*>(QString::fromLatin1(name));
}
