// SPDX-License-Identifier: GPL-3.0-or-later
// The playback model the editor plays the chain through (hardware/playback_model.h), and
// a pass through one of the models other than brantholm: the chain is rendered whole, then
// its samples go to the wave ring 200 at a time. A brantholm pass is the chip/host
// conversation of synth/playback_driver.h and does not come here. The model is part of the
// editor's state, not of a document's: undo and redo leave it alone.
#pragma once

#include <cstdint>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "hardware/playback_model.h"

// brantholm until set.
PlaybackModel editor_model();
void set_editor_model(PlaybackModel model);
// The name the menu and the title give it (UTF-8): "Synthèse brantholm", "Puce exacte",
// "Arduino (Talkie)", "Arduino 32 bits (Talkie)".
const char* model_label(PlaybackModel model);

// Renders the open chain through the editor's model (read as `chip`, at the volume set now)
// and queues frames first..last of it (last < 0: to the end of the stop frame). Stops the
// conversation first. False, queuing nothing, while no chain is open.
bool model_pass_start(int first, int last, ChipId chip);
// Forgets the samples of the pass not yet queued (the sound is stopped by whoever stops it).
void model_pass_stop();
// Every tick: queues more buffers once the ring has room again.
void model_pass_poll();
// A model pass was started and not stopped since (it may have been played to its end).
bool model_pass_running();
// Samples of the pass not yet queued on the ring.
int64_t model_pass_pending();
// The frame whose samples the device sounds after `played` buffers came back: the last
// frame whose start the rendered samples reached. -1 without a model pass.
int model_pass_line(int32_t played);

// The samples `frames` give through the editor's model, as a chain of `chip` at `volume`
// (a transform's preview). brantholm: exactly what frames_render gives.
std::vector<uint8_t> model_frames_render(const std::vector<LpcFrame>& frames, int volume, ChipId chip);
