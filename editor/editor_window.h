// SPDX-License-Identifier: GPL-3.0-or-later
// The window's own state besides its dialog and list handles (editor/main_window.h): one
// record, as a second window would hold one of its own.
#pragma once

#include <string>

#include "editor/document_change.h"
#include "editor/editor_shell.h"

struct EditorWindow {
    EditorWindow() = default;
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;

    // A file to open at the next tick (the command line's FILE); "": none.
    std::string start_file;
    // The window's listenings: the frame list (told first), the path box, and the title,
    // the controls and the shell's menus.
    DocumentListening list_listening;
    DocumentListening path_box_listening;
    DocumentListening refresh_listening;
    // The choosers' filters, made once; the choosers keep their addresses.
    std::string open_filters;
    std::string save_filters;
    // The desktop around the dialog; `no_shell` answers while none is installed.
    EditorShell no_shell;
    EditorShell* shell = &no_shell;
};

// The editor's window.
EditorWindow& editor_window();
