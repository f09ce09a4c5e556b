// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/main_window.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "audio/wave_ring.h"
#include "chain/chain_file_io.h"
#include "chain/chain_files.h"
#include "chain/chain_format.h"
#include "platform/cp1252.h"
#include "synth/frame_synth.h"
#include "synth/playback_driver.h"
#include "synth/selection_playback.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/edit_commands.h"
#include "editor/document_change.h"
#include "editor/editor_shell.h"
#include "editor/editor_window.h"
#include "editor/file_commands.h"
#include "editor/format_files.h"
#include "editor/frame_list.h"
#include "editor/playback_controls.h"
#include "editor/selection_play.h"
#include "editor/model_playback.h"

// Runs the editor's modal dialog from start-up to quit. The entry point sets the volume and the
// chain folder, then blocks in the dialog; its first message fills the two handles below, hooks up
// the document listeners and resets the document. After that, control comes in through timer
// ticks, which advance playback and the selection fields, and through command messages, whose
// handlers act on the shared document and are followed by a refresh of title, controls and shell.
// The handles must be set before anything that draws or shows a box.
HWND main_dialog = nullptr;
HWND list_box = nullptr;

namespace {

// The in-place saves that a crash interrupted are finished from their recovery copies, or
// kept aside, and said.
void finish_interrupted_saves() {
    // One list per outcome, each entry starting with a line break, so each kind of outcome gives a
    // single box however many files it covers, and an empty list gives none.
    std::string restored, failed, kept, ignored;
    for (const RecoveredFile& f : chain_file_recover()) {
        // Paths and reasons arrive as UTF-8, while the boxes below are the A variants and take
        // Windows-1252.
        std::string path = utf8_to_cp1252(f.path);
        switch (f.outcome) {
        case RecoveryOutcome::restored: restored += "\n" + path; break;
        case RecoveryOutcome::failed: failed += "\n" + path + " : " + utf8_to_cp1252(f.reason); break;
        case RecoveryOutcome::kept:
            kept += "\n" + path + CP1252("\n    copie gardée : ") + utf8_to_cp1252(f.copy);
            break;
        case RecoveryOutcome::ignored: ignored += "\n" + path + " : " + utf8_to_cp1252(f.reason); break;
        }
    }
    if (!restored.empty())
        MessageBoxA(main_dialog,
                    (CP1252("Un enregistrement a été interrompu ; il a été terminé avec la copie de récupération :") +
                     restored).c_str(),
                    "Attention", MB_OK | MB_ICONWARNING);
    if (!kept.empty())
        MessageBoxA(main_dialog,
                    (CP1252("Un enregistrement a été interrompu, mais le fichier a changé depuis ; il n'a pas été "
                            "touché, et la copie de récupération est gardée à part :") +
                     kept).c_str(),
                    "Attention", MB_OK | MB_ICONWARNING);
    if (!failed.empty())
        MessageBoxA(main_dialog,
                    (CP1252("Un enregistrement a été interrompu et n'a pas pu être terminé ; la copie de récupération "
                            "est gardée dans\n") +
                     utf8_to_cp1252(chain_recovery_folder()) + failed)
                        .c_str(),
                    "Erreur", MB_OK | MB_ICONERROR);
    if (!ignored.empty())
        MessageBoxA(main_dialog,
                    (CP1252("Des copies de récupération ont été ignorées, rien n'a été écrit :") + ignored).c_str(),
                    "Erreur", MB_OK | MB_ICONERROR);
}

// The order matters: handles first, then the audio and the timer, then the listeners, then the
// document they listen to, and the shell once there is a document to look at.
void init_dialog(HWND dialog) {
    main_dialog = dialog;
    list_box = GetDlgItem(dialog, ID_FRAME_LIST);
    format_choosers_install();
    document_source() = DocumentSource{};
    SendMessageA(list_box, LB_SETHORIZONTALEXTENT, 800, 0);
    SetWindowTextA(dialog, MAIN_TITLE);
    show_volume();
    chain_path[0] = '\0';
    audio_init();
    // Windows raises an interval this short to its own minimum of 10 ms, so the ticks poll and
    // must not be counted as a clock.
    SetTimer(dialog, TICK_TIMER, 1, nullptr);
    // The list first: whoever is told after it sees the rows listed as they now stand.
    // Then playback, the path box, and the title, the controls and the shell's menus.
    frame_list_listen();
    playback_listen();
    path_box_listen();
    EditorWindow& window = editor_window();
    // Registered once only: a second listener here would refresh everything twice on each change.
    if (!window.refresh_listening.listening())
        window.refresh_listening = document_listen([](unsigned changed) {
            if (changed & DocumentChange::all) editor_refresh();
        });
    // After the listeners are in place, so that a change announced from here on reaches them.
    document_reset("");
    document_set_chip(ChipId::tms5220);  // a new window starts with the default; the shell may restore another
    editor_shell().window_opened(dialog);
    editor_refresh();
    // Last, because each box runs its own message loop, in which the timer already delivers ticks
    // to the finished window.
    finish_interrupted_saves();
}

void tick() {
    playback_poll();
    selection_playback_poll();
    model_pass_poll();
    loop_check();
    selection_sync();
    std::string& start_file = editor_window().start_file;
    if (!start_file.empty()) {
        // Copied and cleared before opening: a box shown meanwhile would let further ticks in, and
        // a path still set would be opened again.
        std::string path = start_file;
        start_file.clear();
        open_path(path.c_str());
        // This opening does not come through WM_COMMAND, so the refresh that follows a command has
        // to be made here.
        editor_refresh();
    }
    editor_shell().tick();
}

// Returns whether the identifier is a command of the dialog.
bool command(int id) {
    // Both button ranges hold FIELD_COUNT consecutive identifiers in the same field order;
    // ID_FIELD_UP + 3 raises field 3 and ID_FIELD_DOWN + 3 lowers it.
    if (id >= ID_FIELD_UP && id < ID_FIELD_UP + FIELD_COUNT) {
        field_button(id - ID_FIELD_UP, +1);
        return true;
    }
    if (id >= ID_FIELD_DOWN && id < ID_FIELD_DOWN + FIELD_COUNT) {
        field_button(id - ID_FIELD_DOWN, -1);
        return true;
    }
    switch (id) {
    case ID_PLAY: play_command(); return true;
    case ID_QUIT: quit_command(); return true;
    case ID_SAVE: save_command(); return true;
    case ID_BROWSE: browse_command(); return true;
    case ID_LOAD: load_command(); return true;
    case ID_APPEND: append_command(); return true;
    case ID_VOLUME_DOWN: volume_down(); return true;
    case ID_VOLUME_UP: volume_up(); return true;
    case ID_MODIFY: modify_frame(); return true;
    case ID_DUPLICATE: shift_frames(+1); return true;
    case ID_DELETE: shift_frames(-1); return true;
    case ID_ENERGY_UP: global_energy(+1); return true;
    case ID_ENERGY_DOWN: global_energy(-1); return true;
    case ID_OPEN: open_command(); return true;
    case ID_APPEND_FILE: append_file_command(); return true;
    case ID_SAVE_DOCUMENT: save_document_command(); return true;
    case ID_SAVE_AS: save_as_command(); return true;
    case ID_UNDO: document_undo(); return true;
    case ID_REDO: document_redo(); return true;
    case ID_STOP: stop_playback(); return true;
    case ID_PLAY_TOGGLE: play_toggle_command(); return true;
    case ID_PLAY_SELECTION: play_selection_command(); return true;
    default: return false;
    }
}

void show_title() {
    std::string title = MAIN_TITLE;
    if (document_is_open()) {
        // The space after \x97 also ends the hex escape; a hex digit put there would be read as
        // part of it.
        title += " \x97 " + utf8_to_cp1252(document_name());  // an em dash
        // The chip and the playback model follow the name, when they are not the default ones.
        std::string tags;
        if (document_chip() != ChipId::tms5220) tags = chip_layout(document_chip()).label;
        // The comma appears only when a chip label stands before it: chip and model both changed
        // give " [chip, model]", the model alone " [model]".
        if (editor_model() != PlaybackModel::brantholm)
            tags += (tags.empty() ? "" : ", ") + utf8_to_cp1252(model_label(editor_model()));
        if (!tags.empty()) title += " [" + tags + "]";
        if (document_modified()) title += " *";
    }
    SetWindowTextA(main_dialog, title.c_str());
}

// The frame and play commands act on an open document only; they are disabled without one.
void enable_controls() {
    // Opening, loading, undo, volume and quit are not in these lists and stay enabled without a
    // document.
    BOOL open = document_is_open() ? TRUE : FALSE;
    for (int f = 0; f < FIELD_COUNT; f++) {
        EnableWindow(GetDlgItem(main_dialog, ID_FIELD_UP + f), open);
        EnableWindow(GetDlgItem(main_dialog, ID_FIELD_DOWN + f), open);
    }
    for (int id : {ID_MODIFY, ID_DUPLICATE, ID_DELETE, ID_ENERGY_UP, ID_ENERGY_DOWN, ID_PLAY, ID_SAVE, ID_APPEND})
        EnableWindow(GetDlgItem(main_dialog, id), open);
}

}  // namespace

// Sent, not posted: the handler and its refresh are done on return. It goes straight to the
// dialog, so a disabled button does not hold the command back.
void editor_command(int id) { SendMessageA(main_dialog, WM_COMMAND, static_cast<WPARAM>(id), 0); }

void editor_refresh() {
    // Callers may come before the dialog exists; there is nothing to draw yet.
    if (!main_dialog) return;
    show_title();
    enable_controls();
    editor_shell().state_changed();
}

void show_count_error(const char* format, int count) {
    char text[240];
    // The format must hold exactly one int conversion; text beyond 239 characters is cut.
    std::snprintf(text, sizeof text, format, count);
    MessageBoxA(main_dialog, text, "Erreur", MB_OK | MB_ICONERROR);
}

void show_volume() {
    // Room for 40 bars and the terminator, so volume_level must stay within 0 to 4; the starting
    // level 2 draws 20.
    char bar[41];
    int n = volume_level * 10;
    std::memset(bar, '|', static_cast<size_t>(n));
    bar[n] = '\0';
    SetDlgItemTextA(main_dialog, ID_VOLUME_BAR, bar);
}

void quit_command() {
    // Asked before the sound is stopped, so that a cancelled quit leaves playback running.
    if (!confirm_discard()) return;
    stop_playback();
    EndDialog(main_dialog, ID_QUIT);
}

void open_at_start(const char* path) { editor_window().start_file = path ? path : ""; }

INT_PTR dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        init_dialog(dialog);
        return TRUE;
    case WM_TIMER:
        tick();
        return TRUE;
    case WM_COMMAND: {
        // The notification code is not looked at.
        bool handled = command(LOWORD(wparam));
        // Also runs after quit: EndDialog only marks the dialog for closing, and the window still
        // exists until this procedure returns.
        if (handled) editor_refresh();
        return handled ? TRUE : FALSE;
    }
    default:
        return FALSE;
    }
}

int brantholm_main() {
    // Set before the dialog, whose initialisation already draws the volume bar from it.
    volume_level = 2;
    default_chain_folder();
    remember_chain_folder_at_start();
    DialogBoxIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
    return 0;
}
