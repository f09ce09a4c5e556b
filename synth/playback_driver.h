// SPDX-License-Identifier: GPL-3.0-or-later
// Playback: the conversation between the chip in its speak-external mode and the host.
//
// The host sends the chain eight bytes at a time (0xFF bytes once the chain is used up,
// so that a stop code always follows). The chip stores them in its FIFO; from the 24th
// byte on, at every eighth byte, it decodes frames and hands them to the frame sink while
// at least eight bytes are unread, then asks the host for eight more. The request and its
// answer run as a loop on the window thread, in the order a nested conversation would.
//
// When the sink has no room for the next frame, the chip waits; playback_poll resumes it
// once room has come back. A chain that fits in the sink is queued whole within the call
// that starts it.
#pragma once

#include <cstdint>

#include "chain/chip_variant.h"

// Where decoded frames go: the wave output ring, or a collector for rendering.
struct FrameSink {
    void (*reset)();          // stop the sound; clear the FIFO and the synthesizer
    bool (*has_room)();       // a slot is free for the next frame
    bool (*submit)();         // synthesize the decoded frame into a slot and queue it;
                              // false when it could not be queued
    void (*speech_queued)();  // every frame of this pass is queued
};

// Selects the sink; null selects one that drops every frame.
void playback_set_sink(const FrameSink* sink);
const FrameSink* playback_sink();

inline constexpr int HOST_DATA_REQUEST = 0;
inline constexpr int HOST_SPEECH_FINISHED = 260;

// Chip side: stores one byte and, on every eighth byte from the 24th on, runs frames.
void chip_write_byte(int byte);
// The frame just decoded was the stop frame.
bool speech_ended();
// Host side: 0 answers a data request (and every request that follows it), 260 rewinds.
void host_event(int code);
// Resets the audio state, seeds the voice's noise at PLAYBACK_NOISE_SEED and feeds the
// chain again from chain_pos, read as the chip of the last play_chain; nothing before any.
void playback_restart();
// Plays the open chain from its first byte, in `chip`'s layout and through its tables;
// nothing while no chain is open.
void play_chain(ChipId chip);
// The chip the current pass reads the chain as (ChipId{} before any play_chain).
ChipId playback_chip();
// Ends the pass under way at once: the sink is reset (the sound stops, every buffer comes
// back) and the chip takes no more bytes until the next playback_restart.
void playback_halt();
// Timer tick: clears a data request, rewinds after everything was played, and resumes a
// chip that waits for room in the sink.
void playback_poll();
// The chip still has frames to hand over: it waits for room in the sink.
bool playback_waiting();
