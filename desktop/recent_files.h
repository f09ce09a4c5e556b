// SPDX-License-Identifier: GPL-3.0-or-later
// The files opened last, newest first, kept between runs.
#pragma once

#include <QString>
#include <QStringList>

inline constexpr int RECENT_FILES = 5;

QStringList recent_files();
void add_recent_file(const QString& path);
