// SPDX-License-Identifier: GPL-3.0-or-later
// Play, Stop, the 10 kHz and loop boxes, and the volume buttons.
#pragma once

#include <cstdint>

// Play (1): reopens the device at the rate of box 611 and plays the chain from its start.
void play_command();
// Stops the sound at once: every buffer comes back, the chip takes no more bytes, and the
// loop does not start another pass.
void stop_playback();
// Stop while sound plays, Play otherwise.
void play_toggle_command();
// A pass started by Play is sounding or about to loop.
bool playback_active();
// Stops a pass whose chain is still being read (one longer than the wave ring), since the
// chain is about to change under it. A pass already queued whole plays to its end.
void playback_stop_reading();
// The line of the frame the device is sounding now, from the buffers it has handed back;
// -1 while nothing plays.
int sounding_line();
// The frame of the wave ring's first buffer in the pass sounding now: 0 after Play, the
// first frame played after Jouer la sélection.
int32_t sounding_first_frame();
// The pass about to be queued begins with frame `frame`.
void sounding_from(int32_t frame);
void volume_down();  // 691
void volume_up();    // 692
// Every tick, after playback_poll: with box 610 checked, a pass that Play started and that
// has ended and been rewound plays again. Nothing plays that Play did not start.
void loop_check();
// From now on playback follows the document's announcements: a pass still reading the
// chain stops before it changes, whatever sounds stops before another document or chip,
// and a pass restarts when the change asks for it. Once, at start-up.
void playback_listen();
