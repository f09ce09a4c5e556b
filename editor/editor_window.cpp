// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/editor_window.h"

namespace {

// Holds the single window record that editor_window() hands out by reference.
EditorWindow window;

}  // namespace

EditorWindow& editor_window() { return window; }
