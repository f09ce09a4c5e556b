// SPDX-License-Identifier: GPL-3.0-or-later
// A model's render kept with what it takes to redo it in part after an edit: the frames the
// model read and the voice's whole state (filter, interpolation, excitation, noise
// generator, the chip's end-of-data state) at frame boundaries.
//
// An update reads the new bytes' frames, keeps the render of the frames before the first
// one that differs, resumes the voice from the state kept before it, and stops where the
// voice's state and every later frame are again those of the last render, taking the rest
// from it (moved by the frames added or removed). The result is, sample for sample and
// mark for mark, the render model_render gives for the new bytes.
//
// A trace is a plain value: any thread, one thread at a time.
#pragma once

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "chain/bit_io.h"
#include "hardware/chip_voice.h"
#include "hardware/playback_model.h"
#include "hardware/talkie_voice.h"
#include "synth/synth_voice.h"

// keep_every for a render made once: only the state before frame 0 is kept.
inline constexpr int32_t MODEL_RENDER_ONCE = INT32_MAX;

// The voice's state before frame `frame`.
template <class Voice> struct KeptVoice {
    int32_t frame;
    Voice voice;
};

struct ModelTrace {
    ModelRender render;  // model_render(options, bytes) of the bytes last rendered

    // A state is kept before frame 0 and then every `keep_every` frames rendered (1..):
    // an update re-renders at most keep_every - 1 unchanged frames before the first
    // changed one, and looks for the old render's state only where one was kept.
    int32_t keep_every = 16;

    // What the last update did: the first frame it rendered and how many it rendered
    // (0 when the bytes gave the frames of the render before).
    int32_t redone_from = 0;
    int32_t redone_frames = 0;

    // What the last update rendered from.
    std::optional<ModelOptions> options;
    std::vector<FrameRead> reads;  // what each frame gave the voice
    std::variant<std::vector<KeptVoice<ChipVoice>>, std::vector<KeptVoice<TalkieVoice>>,
                 std::vector<KeptVoice<SynthVoice>>>
        kept;
};

// Makes `trace` the render of `bytes` as `options` say, redoing only what differs from the
// render it held (all of it when it held none, or one of other options).
void model_trace_update(const ModelOptions& options, const uint8_t* bytes, int64_t length, ModelTrace& trace);
