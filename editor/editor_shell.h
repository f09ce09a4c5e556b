// SPDX-License-Identifier: GPL-3.0-or-later
// What the editor asks of the desktop around its dialog: the menu bar, drag and drop,
// settings kept between runs. The editor runs with the dialog alone while none is
// installed (tests, a headless build).
#pragma once

#include <cstdint>
#include <string>

#include "formats/vocabulary.h"
#include "platform/window_services.h"

// The setting that keeps the chip chains are read as, by its name (chip_name).
inline constexpr const char* CHIP_SETTING = "chip";

class EditorShell {
  public:
    virtual ~EditorShell() = default;
    // The dialog has opened and is initialised: build what goes around it.
    virtual void window_opened(HWND /*dialog*/) {}
    // After every command, edit, undo and document change: enabled items, marks.
    virtual void state_changed() {}
    // Every timer tick, after the dialog's own bookkeeping.
    virtual void tick() {}
    // A chain file was opened (Load, Ouvrir, a drop, the command line).
    virtual void file_opened(const char* /*path*/) {}
    // Settings kept between runs; "" when there is none.
    virtual std::string setting(const char* /*key*/) { return {}; }
    virtual void set_setting(const char* /*key*/, const std::string& /*value*/) {}
    // The word of a vocabulary to open: its index, or -1 when the user cancels. Without
    // a shell the first word is taken.
    virtual int pick_word(const Vocabulary& /*vocabulary*/) { return 0; }
    // A word for the status line about the command just run (UTF-8; "" clears it): what
    // Modifier made of the values typed. Without a shell the word goes nowhere.
    virtual void status_note(const std::string& /*text*/) {}
    // Importer un enregistrement on the sound file `path` (its dialog, the file filled in).
    // `answered`: the document_version() for which the user has already answered the question
    // about unsaved changes (confirm_discard). Without a shell nothing happens.
    virtual void import_recording(const char* /*path*/, uint64_t /*answered*/) {}
};

// Installs the shell (null: none). It must outlive the dialog.
void editor_shell_install(EditorShell* shell);
EditorShell& editor_shell();
