// The editor's one window: a modal dialog. Its procedure routes every command to its
// handler and runs the playback bookkeeping and the selection fields on a 1 ms timer.
#pragma once

#include "platform/window_services.h"

extern HWND main_dialog;  // kept from WM_INITDIALOG on
extern HWND list_box;     // control 900

inline constexpr UINT_PTR TICK_TIMER = 100;

INT_PTR dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM lparam);
// A box "Erreur" over the dialog with `format` (Windows-1252) filled with `count`.
void show_count_error(const char* format, int count);
// Volume bar 693: ten "|" per volume step.
void show_volume();
// Program entry: volume 2, the default chain folder, the dialog. Returns 0.
int brantholm_main();
