// SPDX-License-Identifier: GPL-3.0-or-later
#include "desktop/recent_files.h"

#include <QFileInfo>

#include "desktop/settings.h"

namespace {

// Keeps the recent paths under one settings key; adding a path moves it to the front, trims the
// list and stores it again.
constexpr const char* KEY = "recent_files";

}  // namespace

QStringList recent_files() {
    QStringList files = desktop_settings().value(KEY).toStringList();
    while (files.size() > RECENT_FILES) files.removeLast();
    return files;
}

void add_recent_file(const QString& path) {
    // Made absolute so that removeAll() finds an earlier entry for it.
    QString full = QFileInfo(path).absoluteFilePath();
    QStringList files = recent_files();
    files.removeAll(full);
    files.prepend(full);
    while (files.size() > RECENT_FILES) files.removeLast();
    desktop_settings().setValue(KEY, files);
}
