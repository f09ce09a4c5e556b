// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/edit_commands.h"

#include <cstdio>
#include <string>
#include <algorithm>
#include <vector>

#include "chain/chain_codec.h"
#include "chain/frame_edits.h"
#include "chain/frame_table.h"
#include "platform/cp1252.h"
#include "platform/window_services.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/document_change.h"
#include "editor/editor_shell.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"
#include "editor/selection_play.h"

namespace {

// A frame line, not the end line, is selected.
bool frame_selected() { return list_selection >= 0 && list_selection < frame_table.frame_count; }

// The size passed includes the terminator, so at most `characters` characters are read and the
// rest of a longer text is ignored. The buffer allows for 3 at most.
int read_field(int id, int characters) {
    char text[4];
    GetDlgItemTextA(main_dialog, id, text, characters + 1);
    return row_read_field(text, 0);
}

int bound(int field, int value) { return frame_field_bound(field, value, document_chip()); }

void show_field(int id, const char* format, int value) {
    // Just holds the longest int, "-2147483648", and its terminator.
    char text[12];
    std::snprintf(text, sizeof text, format, value);
    SetDlgItemTextA(main_dialog, id, text);
}

// Tells the user that an edit was refused, and why.
void refuse(int over) {
    // Forgets the checkpoint, so the caller must have taken one for this command. No row is put
    // back here: modify_frame and shift_frames restore theirs before calling.
    document_drop_checkpoint();
    show_count_error(over > 1 ? CP1252("Après cette modification, la chaîne ne tiendrait plus dans 65536 octets "
                                       ": %d trames de trop.\nLa modification est annulée.")
                              : CP1252("Après cette modification, la chaîne ne tiendrait plus dans 65536 octets "
                                       ": %d trame de trop.\nLa modification est annulée."),
                     over);
}


// What a box's text became when Modifier read it, in the words of the status line: ""
// when the value stored is the number typed (or the box shows a field the frame lacks).
std::string field_note(int id, int characters, int stored, const char* limited) {
    // Larger than read_field's buffer on purpose: the note has to quote what was typed, including
    // the characters read_field cut off.
    char text[64];
    GetDlgItemTextA(main_dialog, id, text, sizeof text);
    std::string typed = text;
    while (!typed.empty() && typed.back() == ' ') typed.pop_back();
    size_t lead = typed.find_first_not_of(' ');
    typed = lead == std::string::npos ? std::string() : typed.substr(lead);
    // Also true of an empty text, so typed[0] below always exists.
    if (typed.find_first_not_of("<>_") == std::string::npos) return {};
    // A whole number read whole: it was only limited to the field's range.
    size_t digits = typed[0] == '-' || typed[0] == '+' ? 1 : 0;
    // The length limit means read_field saw the whole number, and keeps std::stoi far from
    // overflow. A longer entry such as "123" in a two-character box is quoted with the value it
    // was read as.
    bool number = digits < typed.size() && typed.size() <= static_cast<size_t>(characters) &&
                  typed.find_first_not_of("0123456789", digits) == std::string::npos;
    if (number) {
        // Compares values, not spelling: "07" stored as 7 gives no note.
        if (std::stoi(typed) == stored) return {};
        return std::string(limited) + " " + std::to_string(stored);
    }
    return "« " + cp1252_to_utf8(typed) + " » lu comme " + std::to_string(stored);
}

}  // namespace

void read_energy_field() { lpc_frame.energy = bound(FIELD_ENERGY, read_field(ID_ENERGY, 2)); }
void read_repeat_field() { lpc_frame.repeat = bound(FIELD_REPEAT, read_field(ID_REPEAT, 1)); }
void read_pitch_field() { lpc_frame.pitch = bound(FIELD_PITCH, read_field(ID_PITCH, 2)); }
// i runs from 1 to 10: k3 is box ID_K_BASE + 3 but field FIELD_K1 + 2.
void read_k_field(int i) { lpc_frame.k[i] = bound(FIELD_K1 + i - 1, read_field(ID_K_BASE + i, 2)); }

// Bounds only what the box shows; lpc_frame keeps its value. With energy at 14, a step of +1
// leaves 15 in lpc_frame and 14 in the box.
void show_energy_field() {
    if (frame_selected()) show_field(ID_ENERGY, "%02i", bound(FIELD_ENERGY, lpc_frame.energy));
}
void show_repeat_field() {
    if (frame_selected()) show_field(ID_REPEAT, "%i", bound(FIELD_REPEAT, lpc_frame.repeat));
}
void show_pitch_field() {
    if (frame_selected()) show_field(ID_PITCH, "%02i", bound(FIELD_PITCH, lpc_frame.pitch));
}
void show_k_field(int i) {
    if (frame_selected()) show_field(ID_K_BASE + i, "%02i", bound(FIELD_K1 + i - 1, lpc_frame.k[i]));
}

// Reads the box, steps the value and shows it again. As each click starts from the bounded text in
// the box, steps past a limit do not add up. The row and the bytes stay as they are until
// modify_frame.
void field_button(int f, int d) {
    if (!frame_selected()) return;
    switch (f) {
    case 0:
        read_energy_field();
        lpc_frame.energy += d;
        show_energy_field();
        break;
    case 1:
        read_repeat_field();
        lpc_frame.repeat += d;
        show_repeat_field();
        break;
    case 2:
        read_pitch_field();
        lpc_frame.pitch += d;
        show_pitch_field();
        break;
    default:
        // Field 3 is k[1] and field 12 is k[10].
        read_k_field(f - 2);
        lpc_frame.k[f - 2] += d;
        show_k_field(f - 2);
        break;
    }
}

void modify_frame() {
    if (!frame_selected()) return;
    document_checkpoint();
    int row = list_selection;
    FrameRow before = frame_table.rows[row];
    // Starts from a blank frame so that nothing of the frame last held in lpc_frame gets into this
    // row.
    lpc_frame = LpcFrame{};
    read_energy_field();
    read_repeat_field();
    read_pitch_field();
    for (int i = 1; i <= 10; i++) read_k_field(i);
    std::string note;
    auto add = [&note](std::string said) {
        if (said.empty()) return;
        note += (note.empty() ? "" : " ; ") + said;
    };
    // These compare the typed text with the bounded value, so they must follow the reads above.
    add(field_note(ID_ENERGY, 2, lpc_frame.energy, "énergie limitée à"));
    add(field_note(ID_REPEAT, 1, lpc_frame.repeat, "répétition limitée à"));
    add(field_note(ID_PITCH, 2, lpc_frame.pitch, "pitch limité à"));
    for (int i = 1; i <= 10; i++)
        add(field_note(ID_K_BASE + i, 2, lpc_frame.k[i], ("k" + std::to_string(i) + " limité à").c_str()));
    frame_format_row(row);
    // The fit is checked on the rows before anything is encoded. The bytes are still the old ones
    // here, so putting one row back undoes the edit.
    if (int over = chain_rows_overflow(document_chip())) {
        frame_table.rows[row] = before;
        refuse(over);
        return;
    }
    chain_encode_all(document_chip());
    // The boxes show at once the fields as the row now holds them.
    document_announce(DocumentChange::bytes | DocumentChange::rows, ListPlace{row, -1, true, false},
                      FrameSpan{row, 1, 1});
    // Reached only by an accepted edit; a refused one has returned with its message box.
    editor_shell().status_note(note);
}

void shift_frames(int d) {
    int old_count = frame_table.frame_count;
    int s = list_selection;
    // A range of frames holding the selected line moves whole; else the line alone.
    int32_t first = s, last = s;
    // Both ends are set again on failure, so the code below does not depend on what a failed call
    // left in them.
    if (!selected_frames(&first, &last)) first = last = s;
    const int width = last - first + 1;
    int n = old_count + d * width;
    // Delete on an empty table gives 0 - 1 = -1; it ends here, before a checkpoint is taken.
    if (n < 0) {
        frame_table.frame_count = 0;
        return;
    }
    // s equal to old_count is the end line, which is allowed.
    if (s < 0 || s > old_count) return;
    document_checkpoint();
    if (n > CHAIN_CAPACITY) {
        // The table holds 65,536 frames, as many as one parse reads.
        refuse(n - CHAIN_CAPACITY);
        return;
    }
    // The rows the move rewrites, from the first one it touches to the end row.
    const int kept_from = d < 0 ? first : last + 1;
    // Covers the longer of the two tables, end row included, so a refused move can be copied back
    // whole.
    const int kept_to = std::max(old_count, n);
    std::vector<FrameRow> kept(frame_table.rows + kept_from, frame_table.rows + kept_to + 1);
    frame_table.frame_count = n;
    if (d < 0) {
        // Goes upward because each row comes from a higher one. Deleting rows 2 and 3 of 6 leaves
        // n = 4, and rows 2 and 3 take rows 4 and 5.
        for (int j = first; j <= n - 1; j++) frame_table.rows[j] = frame_table.rows[j + width];
    } else {
        // Goes downward so that no row is overwritten before it has moved. Duplicating rows 2 and
        // 3 of 5 gives n = 7: row 4 moves to 6, then rows 4 and 5 take copies of 2 and 3.
        for (int j = n - 1; j >= last + 1 + width; j--) frame_table.rows[j] = frame_table.rows[j - width];
        for (int j = 0; j < width && last + 1 + j < n; j++) frame_table.rows[last + 1 + j] = frame_table.rows[first + j];
    }
    if (int over = chain_rows_overflow(document_chip())) {
        // A chain that did not fit as loaded may still not fit: back as it was.
        std::copy(kept.begin(), kept.end(), frame_table.rows + kept_from);
        frame_table.frame_count = old_count;
        refuse(over);
        return;
    }
    chain_encode_all(document_chip());
    // Moved rows still carry the numbers of their old places; reading the new bytes back rewrites
    // the table.
    chain_parse_all(document_chip());
    // Taken from the parsed table, not from n, so the span announced matches the chain as it now
    // reads.
    const int grown = frame_table.frame_count - old_count;
    // Delete on the end line removes the last frame.
    const FrameSpan span = d < 0 ? FrameSpan{std::min(first, old_count - width), -grown, 0}
                                 : FrameSpan{last + 1, 0, grown};
    // The selection goes to the frame that moved up into the gap, and the range is cleared because
    // its frames are gone. Duplicate keeps both.
    if (d < 0) {
        list_selection = first;
        document_frame_range() = {-1, -1};
    }
    // Deleting the last frame selects the one before it; an emptied table would give -1, which the
    // next line turns into 0.
    if (list_selection >= frame_table.frame_count) list_selection = frame_table.frame_count - 1;
    if (list_selection < 0) list_selection = 0;
    document_announce(DocumentChange::bytes | DocumentChange::rows | DocumentChange::selection,
                      ListPlace{list_selection, -1, false, false}, span);
}

// Needs an open document but no selected frame. Nothing is saved for a refusal, so this relies on
// frame_rows_shift_energy leaving the chain unchanged when it returns a nonzero count.
void global_energy(int d) {
    if (!document_is_open()) return;
    document_checkpoint();
    if (int over = frame_rows_shift_energy(d, document_chip())) {
        refuse(over);
        return;
    }
    // The span names the whole table with equal counts: any frame may differ, but none has moved.
    document_announce(DocumentChange::bytes | DocumentChange::rows, ListPlace{list_selection, -1, false, false},
                      FrameSpan{0, frame_table.frame_count, frame_table.frame_count});
}
