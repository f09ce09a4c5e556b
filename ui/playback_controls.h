// Play, the 10 kHz and loop boxes, and the volume buttons.
#pragma once

// Play (1): reopens the device at the rate of box 611 and plays the chain from its start.
void play_command();
void volume_down();  // 691
void volume_up();    // 692
// Every tick, after playback_poll: with box 610 checked, a rewound chain plays again.
void loop_check();
