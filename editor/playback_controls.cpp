// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/playback_controls.h"

#include "audio/sample_player.h"
#include "audio/wave_ring.h"
#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "platform/window_services.h"
#include "synth/frame_synth.h"
#include "synth/playback_driver.h"
#include "synth/selection_playback.h"
#include "editor/bh5220.h"
#include "editor/document.h"
#include "editor/document_change.h"
#include "editor/main_window.h"
#include "editor/selection_play.h"
#include "editor/model_playback.h"

namespace {

// The window's playback: what the passes it started have left to do.
struct WindowPlayback {
    // Play was pressed and neither Stop nor the end of a pass without the loop came since.
    bool pass_active = false;
    // A pass stopped because the chip was about to change.
    bool stopped_for_chip = false;
    // The frame of the wave ring's first buffer in the pass sounding now.
    int32_t first_frame = 0;
};

WindowPlayback playing;

bool sounding() {
    return free_slots() < WAVE_SLOTS || playback_waiting() || selection_frames_pending() > 0 || model_pass_pending() > 0;
}

}  // namespace

void play_command() {
    sample_stop();
    high_rate = IsDlgButtonChecked(main_dialog, ID_HIGH_RATE) != BST_UNCHECKED;
    selection_playback_stop();
    model_pass_stop();
    audio_reopen();
    playing.first_frame = 0;
    if (editor_model() == PlaybackModel::brantholm)
        play_chain(document_chip());
    else
        model_pass_start(0, -1, document_chip());
    playing.pass_active = chain_is_open();
}

void stop_playback() {
    sample_stop();  // a preview or a recording beside the chain
    playing.pass_active = false;
    selection_playback_stop();
    model_pass_stop();
    playback_halt();
}

void play_toggle_command() {
    if (playback_active()) {
        stop_playback();
    } else {
        play_command();
    }
}

bool playback_active() { return playing.pass_active || sounding(); }

void playback_stop_reading() {
    // A model pass plays samples rendered before the change: it goes on.
    if (playback_waiting() || selection_frames_pending() > 0) stop_playback();
}

int sounding_line() {
    if (!sounding()) return -1;
    int line = model_pass_running() ? model_pass_line(wave_ring.buffers_played.load())
                                    : playing.first_frame + wave_ring.buffers_played.load();
    return line > frame_table.frame_count ? frame_table.frame_count : line;
}

int32_t sounding_first_frame() { return playing.first_frame; }
void sounding_from(int32_t frame) { playing.first_frame = frame; }

void volume_down() {
    if (volume_level > 0) volume_level--;
    show_volume();
}

void volume_up() {
    if (volume_level <= 3) volume_level++;
    show_volume();
}

void loop_check() {
    // A pass through a model other than brantholm has ended once nothing is left to queue
    // and every buffer came back.
    if (playing.pass_active && model_pass_running()) {
        if (model_pass_pending() > 0 || free_slots() < WAVE_SLOTS) return;
        if (IsDlgButtonChecked(main_dialog, ID_LOOP) != BST_UNCHECKED)
            model_pass_start(0, -1, document_chip());
        else
            playing.pass_active = false;
        return;
    }
    // chain_pos is 0 right after a pass has been played and rewound.
    if (!playing.pass_active || chain_cursor.chain_pos != 0) return;
    if (IsDlgButtonChecked(main_dialog, ID_LOOP) != BST_UNCHECKED) {
        playback_restart();
    } else {
        playing.pass_active = false;
    }
}

void playback_listen() {
    document_playback_requests([](PlaybackRequest request) {
        switch (request) {
        case PlaybackRequest::stop_reading: playback_stop_reading(); break;
        case PlaybackRequest::halt: stop_playback(); break;
        case PlaybackRequest::restart:
            playing.stopped_for_chip = playback_active();
            if (playing.stopped_for_chip) stop_playback();
            break;
        case PlaybackRequest::replay:
            if (playing.stopped_for_chip) play_command();
            playing.stopped_for_chip = false;
            break;
        }
    });
}
