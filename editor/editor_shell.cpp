// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/editor_shell.h"

namespace {

EditorShell none;
// Starts at `none`, so editor_shell() has an object to return before any install.
EditorShell* installed = &none;

}  // namespace

void editor_shell_install(EditorShell* shell) { installed = shell ? shell : &none; }
EditorShell& editor_shell() { return *installed; }
