// SPDX-License-Identifier: GPL-3.0-or-later
// Drives the Qt dialogs of the window services the way a user does: clicks, typing,
// keys, list selection, and answers to the message boxes and the file chooser that a
// command opens. Texts are UTF-8 here.
#pragma once

#include <string>
#include <vector>

#include "platform/window_services.h"

void ui_click(HWND dialog, int id);
void ui_type(HWND dialog, int id, const std::string& text);  // into an edit, after what it holds
enum class UiKey { Return, Enter, Escape };
void ui_key(HWND dialog, UiKey key);                          // sent to the widget with the focus
void ui_close(HWND dialog);                                   // the close box
void ui_select_line(HWND dialog, int id, int line);           // clicks a line of a list box
void ui_check(HWND dialog, int id, bool checked);             // clicks a check box into that state
void ui_wait(int milliseconds);                               // lets the event loop and timers run
void ui_activate(HWND dialog);                                // gives the dialog the user's attention

std::string ui_text(HWND dialog, int id);
std::vector<std::string> ui_list_lines(HWND dialog, int id);
int ui_list_top(HWND dialog, int id);
bool ui_has_focus(HWND dialog, int id);
bool ui_visible(HWND dialog);
std::string ui_title(HWND dialog);

// Geometry of a control in pixels, and the pixels per dialog unit of its dialog.
struct UiRect {
    int x, y, w, h;
};
UiRect ui_rect(HWND dialog, int id);
void ui_units(HWND dialog, double* per_unit_x, double* per_unit_y);
std::string ui_font_family(HWND dialog, int id);
bool ui_fixed_pitch(HWND dialog, int id);
bool ui_enabled(HWND dialog, int id);
std::string ui_kind(HWND dialog, int id);  // "QPushButton", "QLineEdit", ...

// Answers, in order, to the modal windows the next commands open.
struct UiBox {
    std::string caption, text;
};
// "Oui", "Non", "OK", ...; the box is answered once it has been open `wait_ms`.
void ui_answer_box(const std::string& button, int wait_ms = 0);
void ui_answer_chooser(const std::string& path);  // "" cancels
// The same, with the filter whose label (before its patterns) is `filter` chosen first.
void ui_answer_chooser_filter(const std::string& path, const std::string& filter);
// The message boxes answered so far, and what each chooser showed when it opened.
std::vector<UiBox>& ui_boxes();
struct UiChooser {
    std::string directory, selected;
    std::vector<std::string> filters = {};  // the chooser's filters, as it shows them
    std::string filter = {};                // the one shown when it opened
    std::string title = {};                 // its window title
};
std::vector<UiChooser>& ui_choosers();
// Modal answers still waiting for their window.
int ui_answers_pending();
// Forgets the answers still waiting (one queued for a window that must not open) and
// tells how many there were.
int ui_drop_answers();

// Saves a picture of the dialog as it is drawn now.
bool ui_screenshot(HWND dialog, const std::string& png_path);
