// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/editor_shell.h"

#include "editor/editor_window.h"

// Keeps the shell pointer non-null, falling back to no_shell, so editor_shell() can dereference it
// unchecked.
void editor_shell_install(EditorShell* shell) {
    EditorWindow& w = editor_window();
    w.shell = shell ? shell : &w.no_shell;
}
EditorShell& editor_shell() { return *editor_window().shell; }
