// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/edit_commands.h"

#include <cstdio>
#include <cstring>

#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "platform/cp1252.h"
#include "platform/window_services.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/document_change.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"

namespace {

// A frame line, not the end line, is selected.
bool frame_selected() { return list_selection >= 0 && list_selection < frame_table.frame_count; }

// `characters` may be 3 at most: the terminator takes the fourth place in `text`. Longer input in
// the box is cut.
int read_field(int id, int characters) {
    char text[4];
    GetDlgItemTextA(main_dialog, id, text, characters + 1);
    return row_read_field(text, 0);
}

int limit(int value, int top) { return value < 0 ? 0 : (value > top ? top : value); }

// The range narrows as i grows, each test cutting further: a value of 20 stays 20 for k2, becomes
// 15 for k5, and for k9 goes to 15 and then 7.
int k_limit(int i, int value) {
    if (value < 0) value = 0;
    if (value > 31) value = 31;
    if (i > 2 && value > 15) value = 15;
    if (i > 7 && value > 7) value = 7;
    return value;
}

void show_field(int id, const char* format, int value) {
    char text[12];
    std::snprintf(text, sizeof text, format, value);
    SetDlgItemTextA(main_dialog, id, text);
}

// Tells the user that an edit was refused, and why.
void refuse(int over) {
    // Callers take a checkpoint before the edit. As the rows are back as they were, it is dropped,
    // or undo would gain a step that changes nothing.
    document_drop_checkpoint();
    show_count_error(over > 1 ? CP1252("Après cette modification, la chaîne ne tiendrait plus dans 65536 octets "
                                       ": %d trames de trop.\nLa modification est annulée.")
                              : CP1252("Après cette modification, la chaîne ne tiendrait plus dans 65536 octets "
                                       ": %d trame de trop.\nLa modification est annulée."),
                     over);
}


}  // namespace

// Clamped on reading: 99 typed in the box gives 14.
void read_energy_field() { lpc_frame.energy = limit(read_field(ID_ENERGY, 2), 14); }
void read_repeat_field() { lpc_frame.repeat = limit(read_field(ID_REPEAT, 1), 1); }
// The top comes from the current chip's layout, so the same text can give another pitch after a
// change of chip.
void read_pitch_field() { lpc_frame.pitch = limit(read_field(ID_PITCH, 2), chip_layout(document_chip()).pitch_max); }
void read_k_field(int i) { lpc_frame.k[i] = k_limit(i, read_field(ID_K_BASE + i, 2)); }

// Clamps only what is shown; lpc_frame keeps the value it had.
void show_energy_field() {
    if (frame_selected()) show_field(ID_ENERGY, "%02i", limit(lpc_frame.energy, 14));
}
void show_repeat_field() {
    if (frame_selected()) show_field(ID_REPEAT, "%i", limit(lpc_frame.repeat, 1));
}
void show_pitch_field() {
    if (frame_selected()) show_field(ID_PITCH, "%02i", limit(lpc_frame.pitch, chip_layout(document_chip()).pitch_max));
}
void show_k_field(int i) {
    if (frame_selected()) show_field(ID_K_BASE + i, "%02i", k_limit(i, lpc_frame.k[i]));
}

// Each press starts again from the box, so overshoot does not build up: at energy 14, +1 leaves 15
// in lpc_frame but shows 14, and the next -1 reads 14 and gives 13.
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
        // f - 2 turns fields 3 to 12 into k[1] to k[10].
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
    // Cleared first, so nothing of the frame decoded before gets into the new row.
    lpc_frame = LpcFrame{};
    read_energy_field();
    read_repeat_field();
    read_pitch_field();
    for (int i = 1; i <= 10; i++) read_k_field(i);
    frame_format_row(row);
    // The check comes before chain_encode_all writes any bytes, so putting this one row back
    // undoes the whole edit.
    if (int over = chain_rows_overflow(document_chip())) {
        frame_table.rows[row] = before;
        refuse(over);
        return;
    }
    chain_encode_all(document_chip());
    document_announce(DocumentChange::bytes | DocumentChange::rows, ListPlace{row, -1, false, false});
}

// With d = +1 the selected row ends up twice; with d = -1 the rows below close over it. Both work
// on the table first and touch the bytes only once the result fits.
void shift_frames(int d) {
    int old_count = frame_table.frame_count;
    int n = old_count + d;
    // Delete on an empty table: no checkpoint, no announcement.
    if (n < 0) {
        frame_table.frame_count = 0;
        return;
    }
    int s = list_selection;
    if (s < 0 || s > old_count) return;
    document_checkpoint();
    if (n > CHAIN_CAPACITY) {
        // The table holds 65,536 frames, as many as one parse reads.
        refuse(n - CHAIN_CAPACITY);
        return;
    }
    // For an insertion, n - 1 is the old end row, which the move overwrites. The test keeps the
    // index at 0 when the last frame goes.
    FrameRow overwritten = frame_table.rows[n > 0 ? n - 1 : 0];
    FrameRow removed = frame_table.rows[s];
    frame_table.frame_count = n;
    if (d < 0) {
        // Deleting row 2 of 5 copies row 3 to 2, then row 4 to 3. Going upwards, each row is read
        // before it is overwritten.
        for (int j = s; j <= n - 1; j++) frame_table.rows[j] = frame_table.rows[j + 1];
        if (int over = chain_rows_overflow(document_chip())) {
            // A chain that did not fit as loaded may still not fit: back as it was.
            for (int j = n - 1; j >= s; j--) frame_table.rows[j + 1] = frame_table.rows[j];
            frame_table.rows[s] = removed;
            frame_table.frame_count = old_count;
            refuse(over);
            return;
        }
    } else {
        // Runs from the end down: inserting at row 2 of 5 copies 4 to 5, 3 to 4, then 2 to 3.
        // Upwards, row 2 would fill everything below it.
        for (int j = n - 1; j >= s + 1; j--) frame_table.rows[j] = frame_table.rows[j - 1];
        if (int over = chain_rows_overflow(document_chip())) {
            // Back as it was: the rows move down again and the end row returns.
            for (int j = s + 1; j <= n - 2; j++) frame_table.rows[j] = frame_table.rows[j + 1];
            frame_table.rows[n - 1] = overwritten;
            frame_table.frame_count = old_count;
            refuse(over);
            return;
        }
    }
    chain_encode_all(document_chip());
    // The moved rows still carry the numbers of their old places, and an insertion has overwritten
    // the end row; parsing the new bytes lists them afresh.
    chain_parse_all(document_chip());
    if (list_selection >= frame_table.frame_count) list_selection = frame_table.frame_count - 1;
    if (list_selection < 0) list_selection = 0;
    document_announce(DocumentChange::bytes | DocumentChange::rows | DocumentChange::selection,
                      ListPlace{list_selection, -1, false, false});
}

// Rewrites only the two energy digits of each row and leaves lpc_frame alone. Clamping loses
// information: 14 raised by one stays 14, and lowering it then gives 13.
void global_energy(int d) {
    // Each energy as it was, to undo a change that would not fit.
    static int8_t before[FRAME_TABLE_ROWS];
    if (!document_is_open()) return;
    document_checkpoint();
    int count = frame_table.frame_count;
    char digits[12];
    for (int i = 0; i < count; i++) {
        char* row = frame_table.rows[i].text;
        int energy = row_read_field(row, COL_ENERGY);
        // The clamped digits cannot be shifted back by -d, so a refused change needs each old
        // value.
        before[i] = static_cast<int8_t>(energy);
        std::snprintf(digits, sizeof digits, "%02i", limit(energy + d, 14));
        std::memcpy(row + COL_ENERGY, digits, 2);
    }
    if (int over = chain_rows_overflow(document_chip())) {
        for (int i = 0; i < count; i++) {
            std::snprintf(digits, sizeof digits, "%02i", before[i]);
            std::memcpy(frame_table.rows[i].text + COL_ENERGY, digits, 2);
        }
        refuse(over);
        return;
    }
    chain_encode_all(document_chip());
    document_announce(DocumentChange::bytes | DocumentChange::rows, ListPlace{list_selection, -1, false, false});
}
