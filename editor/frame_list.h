// SPDX-License-Identifier: GPL-3.0-or-later
// The frame list (control 900): one line per frame, the frame's row and an energy bar,
// then the end line; and the edit boxes that show the selected line's fields.
#pragma once

#include <cstdint>

#include "chain/frame_table.h"

extern int32_t list_selection;   // the list's selected line as last read; -1: none
extern int32_t shown_selection;  // the line whose fields the edit boxes show; -1 forces a refresh
extern char work_text[FRAME_ROW_SIZE];

void list_add_line(const char* text);
// Rebuilds the list from the frame table and selects line 0.
void list_refresh();
// Reads the selection; when it changed, fills the edit boxes from its row.
void selection_sync();
// From now on the list is listed again, once, on every change of the document's rows, its
// selection landing where the change says; it is told before every other listener.
// Listening twice listens once. Without it the list shows the rows as they last were.
void frame_list_listen();
void frame_list_unlisten();
