// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's one window: a modal dialog. Its procedure routes every command to its
// handler and runs the playback bookkeeping and the selection fields on a 1 ms timer.
#pragma once

#include "platform/window_services.h"

extern HWND main_dialog;  // kept from WM_INITDIALOG on
extern HWND list_box;     // control 900

inline constexpr UINT_PTR TICK_TIMER = 100;

// The title's fixed text; the document's name and a modified mark follow it.
inline constexpr const char* MAIN_TITLE = " BRANTHOLM_DEV - Version 2010.06.12";

INT_PTR dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// Runs command `id` as its button, menu item or shortcut does; then refreshes the title,
// the enabled controls and the shell.
void editor_command(int id);
// Title, enabled controls and the shell's menus, after any change of the document.
void editor_refresh();
// A box "Erreur" over the dialog with `format` (Windows-1252) filled with `count`.
void show_count_error(const char* format, int count);
// Volume bar 693: ten "|" per volume step.
void show_volume();
// Quit (2, also Escape and the close box): asks first when there are unsaved changes;
// stops the sound and ends the dialog.
void quit_command();
// A file to open once the dialog runs (the command line's FILE); null: none.
void open_at_start(const char* path);
// Program entry: volume 2, the default chain folder, the dialog. Returns 0.
int brantholm_main();
