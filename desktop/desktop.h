// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop around the editor's dialog: menu bar, drag and drop, settings kept between
// runs, names for screen readers. Installed before the dialog opens.
#pragma once

// Installs the desktop as the editor's shell (editor/editor_shell.h).
void desktop_install();
