// SPDX-License-Identifier: GPL-3.0-or-later
// Playing some frames of a chain: frames first..last, from the state the chip would be in
// when frame `first` starts. The frames before it run through the decoder's targets and the
// synthesizer without a sound, so the interpolation, the filter memory and the pitch
// counter continue exactly as in a playback from the first byte; the selected frames go to
// the frame sink. Window thread only, as playback.
#pragma once

#include <cstdint>

#include "chain/chip_variant.h"

// Stops any pass under way and plays frames first..last (0-based, clamped to the frames
// before the stop frame; the stop frame itself when the chain has none) of the open chain.
// Nothing while no chain is open.
void play_frames(int first, int last, ChipId chip);
// Forgets the frames of the selection pass not yet handed over (the sound is stopped by
// whoever stops it).
void selection_playback_stop();
// Every tick: hands over more frames once the sink has room again.
void selection_playback_poll();
// Frames of the selection pass still to hand over (0 when none is under way).
int32_t selection_frames_pending();
