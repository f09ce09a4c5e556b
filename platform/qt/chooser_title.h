// SPDX-License-Identifier: GPL-3.0-or-later
// The title of the file choosers a command opens, when the caller gives none: the name of
// the command that asks for a file ("Ajouter à la suite", "Exporter").
#pragma once

#include <QString>

// Set before a command runs, cleared ("") after it.
void chooser_title_for_next(const QString& title);
