// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/selection_play.h"

#include "audio/wave_ring.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"
#include "platform/window_services.h"
#include "synth/selection_playback.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/frame_list.h"
#include "editor/main_window.h"
#include "editor/playback_controls.h"
#include "editor/model_playback.h"

// Turns the list's selected line and the document's range into inclusive first and last frames,
// then plays only those in place of whatever was sounding.
bool selected_frames(int32_t* first, int32_t* last) {
    int32_t line = list_selection;
    if (line < 0 || line >= frame_table.frame_count) return false;
    if (document_frame_range().first >= 0 && document_frame_range().first <= line && line <= document_frame_range().last &&
        document_frame_range().last < frame_table.frame_count) {
        *first = document_frame_range().first;
        *last = document_frame_range().last;
    } else {
        *first = *last = line;
    }
    return true;
}

void play_selection_command() {
    if (!chain_is_open()) return;
    int32_t first, last;
    if (!selected_frames(&first, &last)) return;
    stop_playback();  // a pass of Play ends here and does not loop
    high_rate = IsDlgButtonChecked(main_dialog, ID_HIGH_RATE) != BST_UNCHECKED;
    audio_reopen();
    sounding_from(first);
    if (editor_model() == PlaybackModel::brantholm)
        play_frames(first, last, document_chip());
    else
        model_pass_start(first, last, document_chip());
}
