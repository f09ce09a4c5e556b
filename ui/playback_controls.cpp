/*
 * Connects the play button, the loop box and the volume buttons to the playback state.
 */
#include "ui/playback_controls.h"

#include "audio/wave_ring.h"
#include "chain/chain_codec.h"
#include "platform/window_services.h"
#include "synth/frame_synth.h"
#include "synth/playback_driver.h"
#include "ui/bh5220.h"
#include "ui/main_window.h"
#include "ui/selection_play.h"

void play_command() {
    // Read before audio_reopen, so that the device is reopened with the box's current setting.
    high_rate = IsDlgButtonChecked(main_dialog, ID_HIGH_RATE) != BST_UNCHECKED;
    audio_reopen();
    sounding_first_frame = 0;
    play_chain();
}

void volume_down() {
    if (volume_level > 0) volume_level--;
    show_volume();
}

void volume_up() {
    // Stops at 4, the most the volume bar has room for.
    if (volume_level <= 3) volume_level++;
    show_volume();
}

void loop_check() {
    // chain_pos is 0 right after a pass has been played and rewound.
    if (IsDlgButtonChecked(main_dialog, ID_LOOP) != BST_UNCHECKED && chain_cursor.chain_pos == 0) {
        sounding_first_frame = 0;
        playback_restart();
    }
}
