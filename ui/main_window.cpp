/*
 * Builds the modal dialog, keeps its handles in globals and turns its messages into calls to the
 * command and playback functions. Start-up sets the volume and folder, then opens the dialog,
 * whose WM_INITDIALOG prepares the controls, the audio and the timer. From then on the timer
 * drives playback and WM_COMMAND drives the editing, both on the dialog's thread.
 */
#include "ui/main_window.h"

#include <cstdio>
#include <cstring>

#include "audio/wave_ring.h"
#include "chain/chain_files.h"
#include "chain/chain_format.h"
#include "synth/frame_synth.h"
#include "synth/playback_driver.h"
#include "synth/selection_playback.h"
#include "ui/bh5220.h"
#include "ui/edit_commands.h"
#include "ui/file_commands.h"
#include "ui/frame_list.h"
#include "ui/playback_controls.h"

HWND main_dialog = nullptr;
HWND list_box = nullptr;

namespace {

constexpr const char* TITLE = " BRANTHOLM_DEV - Version 2010.06.12";

void init_dialog(HWND dialog) {
    // Set before anything else because show_volume already writes through it.
    main_dialog = dialog;
    list_box = GetDlgItem(dialog, ID_FRAME_LIST);
    SendMessageA(list_box, LB_SETHORIZONTALEXTENT, 800, 0);
    SetWindowTextA(dialog, TITLE);
    show_volume();
    chain_path[0] = '\0';
    audio_init();
    // Started last, so the first tick finds the handles set and the audio initialised.
    SetTimer(dialog, TICK_TIMER, 1, nullptr);
}

void tick() {
    // The order counts: loop_check looks at the chain position as playback_poll leaves it, and the
    // selection fields are synchronised after both.
    playback_poll();
    selection_playback_poll();
    loop_check();
    selection_sync();
}

// Returns whether the identifier is a command of the dialog.
bool command(int id) {
    // The up buttons have consecutive identifiers, so the difference is the field's index, 0 to
    // FIELD_COUNT - 1; the down buttons work the same way.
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
    case ID_QUIT: EndDialog(main_dialog, ID_QUIT); return true;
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
    default: return false;
    }
}

}  // namespace

void show_count_error(const char* format, int count) {
    // `format` must take exactly one int. A longer message is cut to 239 characters and a
    // terminator.
    char text[240];
    std::snprintf(text, sizeof text, format, count);
    MessageBoxA(main_dialog, text, "Erreur", MB_OK);
}

void show_volume() {
    // Room for 40 bars and the terminator, which is level 4, the highest volume_up reaches; level
    // 2 draws 20.
    char bar[41];
    int n = volume_level * 10;
    std::memset(bar, '|', static_cast<size_t>(n));
    bar[n] = '\0';
    SetDlgItemTextA(main_dialog, ID_VOLUME_BAR, bar);
}

INT_PTR dialog_proc(HWND dialog, UINT message, WPARAM wparam, LPARAM) {
    switch (message) {
    case WM_INITDIALOG:
        init_dialog(dialog);
        return TRUE;
    case WM_TIMER:
        tick();
        return TRUE;
    case WM_COMMAND:
        // The notification code is not looked at.
        return command(LOWORD(wparam)) ? TRUE : FALSE;
    default:
        return FALSE;
    }
}

int brantholm_main() {
    // Set before the dialog opens, because init_dialog draws the volume bar from it.
    volume_level = 2;
    default_chain_folder();
    // Does not return until EndDialog is called, so the program ends with its window.
    DialogBoxIndirectParamA(nullptr, &bh5220, nullptr, dialog_proc, 0);
    return 0;
}
