// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/frame_list.h"

#include <algorithm>
#include <cstring>

#include "chain/chain_format.h"
#include "editor/bh5220.h"
#include "editor/document_change.h"
#include "editor/editor_window.h"
#include "editor/main_window.h"

// Lists the frames, then the end line, in a list box and copies the selected row's columns into
// the edit boxes. Document changes reach the listener, which rebuilds the list and puts back the
// selection and scroll position; selection_sync then fills the boxes when the selected line
// differs from shown_selection. Listing and field display share the buffer work_text, so its
// content lasts only until the next use.
int32_t list_selection = 0;
int32_t shown_selection = 0;
char work_text[FRAME_ROW_SIZE];

namespace {

// Copies `count` characters of row `row` from `column` into the edit `id`.
void show_columns(int id, const char* row, int column, int count) {
    // The fields sit side by side in the row without terminators, so each is copied out and ended
    // here; count must stay below FRAME_ROW_SIZE.
    std::memcpy(work_text, row + column, static_cast<size_t>(count));
    work_text[count] = '\0';
    SetDlgItemTextA(main_dialog, id, work_text);
}

}  // namespace

void list_add_line(const char* text) {
    SendMessageA(list_box, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    LRESULT count = SendMessageA(list_box, LB_GETCOUNT, 0, 0);
    SendMessageA(list_box, LB_SETTOPINDEX, static_cast<WPARAM>(count - 1), 0);
    SendMessageA(list_box, WM_PAINT, 0, 0);
}

void list_refresh() {
    if (!chain_is_open()) return;
    SendMessageA(list_box, LB_RESETCONTENT, 0, 0);
    for (int i = 0; i < frame_table.frame_count; i++) {
        frame_list_line(i, work_text);
        list_add_line(work_text);
    }
    frame_end_line(work_text);
    list_add_line(work_text);
    SendMessageA(list_box, LB_SETCURSEL, 0, 0);
    SetFocus(list_box);
    shown_selection = -1;
}

void selection_sync() {
    list_selection = static_cast<int32_t>(SendMessageA(list_box, LB_GETCURSEL, 0, 0));
    if (list_selection == shown_selection) return;
    int s = shown_selection = list_selection;
    if (s < 0 || s > frame_table.frame_count) {
        // No line selected: every field empty.
        SetDlgItemTextA(main_dialog, ID_FRAME_NUMBER, "");
        SetDlgItemTextA(main_dialog, ID_ENERGY, "");
        SetDlgItemTextA(main_dialog, ID_REPEAT, "");
        SetDlgItemTextA(main_dialog, ID_PITCH, "");
        for (int i = 1; i <= 10; i++) SetDlgItemTextA(main_dialog, ID_K_BASE + i, "");
        return;
    }
    const char* row = frame_table.rows[s].text;
    // The frame number takes columns 1..5 from 1000 on; the blanks after it are dropped.
    int digits = 0;
    while (digits < 5 && row[COL_NUMBER + digits] >= '0' && row[COL_NUMBER + digits] <= '9') digits++;
    // At least three columns are copied: a number of two digits still takes 3, while 1000 takes 4.
    show_columns(ID_FRAME_NUMBER, row, COL_NUMBER, digits < 3 ? 3 : digits);
    show_columns(ID_ENERGY, row, COL_ENERGY, 2);
    if (s == frame_table.frame_count) {
        SetDlgItemTextA(main_dialog, ID_REPEAT, "");
        SetDlgItemTextA(main_dialog, ID_PITCH, "");
        for (int i = 1; i <= 10; i++) SetDlgItemTextA(main_dialog, ID_K_BASE + i, "");
        return;
    }
    show_columns(ID_REPEAT, row, COL_REPEAT, 1);
    show_columns(ID_PITCH, row, COL_PITCH, 2);
    for (int i = 1; i <= 10; i++) show_columns(ID_K_BASE + i, row, k_column(i), 2);
}

namespace {

constexpr int LINES_MOVED_MAX = 64;

// Line `line` takes the text `text`: deleted and inserted again at its place.
void list_set_line(int line, const char* text) {
    SendMessageA(list_box, LB_DELETESTRING, static_cast<WPARAM>(line), 0);
    SendMessageA(list_box, LB_INSERTSTRING, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text));
}

// Lists again only the lines a change of frames reached: the lines of the frames that
// went and came, and when their count changed, the later lines (their numbers moved) and
// the end line. False when the change needs the whole list again.
bool list_lines_again(const FrameSpan& span) {
    if (span.whole() || (span.added == 0 && span.removed == 0)) return false;
    const int count = frame_table.frame_count;
    const int before = count - span.added + span.removed;
    const LRESULT lines = SendMessageA(list_box, LB_GETCOUNT, 0, 0);
    if (lines != before + 1 || span.first < 0 || span.first + span.added > count || span.first + span.removed > before)
        return false;
    // Each line that goes or comes moves every later one: past a few, listing them all is quicker.
    const int kept = std::min(span.added, span.removed);
    if (span.added + span.removed - 2 * kept > LINES_MOVED_MAX) return false;
    const LRESULT top = SendMessageA(list_box, LB_GETTOPINDEX, 0, 0);
    for (int i = span.first; i < span.first + kept; i++) {
        frame_list_line(i, work_text);
        list_set_line(i, work_text);
    }
    for (int i = kept; i < span.removed; i++)
        SendMessageA(list_box, LB_DELETESTRING, static_cast<WPARAM>(span.first + kept), 0);
    for (int i = span.first + kept; i < span.first + span.added; i++) {
        frame_list_line(i, work_text);
        SendMessageA(list_box, LB_INSERTSTRING, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(work_text));
    }
    if (span.added != span.removed) {
        for (int i = span.first + span.added; i < count; i++) {
            frame_list_line(i, work_text);
            list_set_line(i, work_text);
        }
        frame_end_line(work_text);
        list_set_line(count, work_text);
    }
    SendMessageA(list_box, LB_SETTOPINDEX, static_cast<WPARAM>(top), 0);
    SetFocus(list_box);
    shown_selection = -1;
    return true;
}

}  // namespace

void frame_list_unlisten() {
    editor_window().list_listening.stop();
}

void frame_list_listen() {
    DocumentListening& listening = editor_window().list_listening;
    if (listening.listening()) return;
    listening = document_listen_first([](unsigned changed) {
        if (!(changed & DocumentChange::rows)) return;
        ListPlace place = document_list_place();
        if (place.closed) {
            SendMessageA(list_box, LB_RESETCONTENT, 0, 0);
            shown_selection = -1;
            selection_sync();
            return;
        }
        if (!chain_is_open()) return;
        if (!list_lines_again(document_changed_frames())) list_refresh();
        SendMessageA(list_box, LB_SETCURSEL, static_cast<WPARAM>(place.selection), 0);
        if (place.top >= 0) SendMessageA(list_box, LB_SETTOPINDEX, static_cast<WPARAM>(place.top), 0);
        if (!place.fields) return;
        list_selection = place.selection;
        selection_sync();
    });
}
