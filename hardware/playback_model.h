// SPDX-License-Identifier: GPL-3.0-or-later
// Playback models: what a chain sounds like on the player it is made for.
//
//   brantholm   the editor's own synthesizer (the default): wide lattice, clipping at +-61440
//   chip        the speech chip's integer datapath: 15-bit lattice that wraps, DAC that
//               saturates at +-2048, shift interpolation on the chip's schedule, LFSR noise,
//               the chip's own raw tables (hardware/chip_voice.h)
//   talkie      the Arduino Talkie player on an 8-bit AVR board: no interpolation, 16-bit
//               products that wrap, an output byte that wraps (hardware/talkie_voice.h)
//   talkie32    the same player on a 32-bit board: products that do not wrap
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "synth/synth_voice.h"

enum class PlaybackModel : int32_t { brantholm = 0, chip, talkie, talkie32 };

inline constexpr int MODEL_COUNT = 4;

// "brantholm", "chip", "talkie", "talkie32".
const char* model_name(PlaybackModel model);
// Exact, lower-case command-line name; false for any other text (*model left as it was).
bool model_from_name(const std::string& name, PlaybackModel* model);
// "brantholm|chip|talkie|talkie32".
std::string model_name_list(const char* separator);

// What one frame did on a model, over the samples attributed to it.
struct FrameMarks {
    int32_t clipped = 0;     // samples whose output went past the model's full scale
    int32_t wrapped = 0;     // samples on which a value wrapped (heard as a squeal or click)
    int32_t overflowed = 0;  // talkie on AVR: samples with a 16-bit product that overflowed
    int32_t peak = 0;        // largest |output value| before it was clipped or wrapped
};

// A whole chain played through a model.
struct ModelRender {
    std::vector<uint8_t> samples;      // unsigned 8-bit mono, as a WAV file holds them
    std::vector<int32_t> frame_start;  // first sample of each frame read, stop frame included
    std::vector<FrameMarks> frames;    // the marks of the same frames
    int32_t full_scale = 0;            // output value at which the model clips (chip 2048, talkie 512)
};

// How a chain is played: every caller that plays, previews, marks or checks a chain hands
// the same record, so they all hear the same thing.
struct ModelOptions {
    ModelOptions(PlaybackModel player, ChipId chain_chip, int volume_step = 4,
                 unsigned seed = PLAYBACK_NOISE_SEED)
        : model(player), chip(chain_chip), volume(volume_step), noise_seed(seed) {}

    PlaybackModel model;
    // The layout and tables the chain's bytes are in. The talkie players read only the
    // tms5220 layout: a chain of another chip reaches them with the same frames laid out
    // as tms5220 frames (the indices as they stand, the pitch in 6 bits).
    ChipId chip;
    int volume;  // volume step 0..4
    // The brantholm model's noise: the voice's additive generator at this seed, as every
    // playback pass seeds it.
    unsigned noise_seed;
};

// The chain `bytes` played as `options` say. The brantholm model gives exactly the samples
// playback queues; the chip and talkie models their reference renders.
ModelRender model_render(const ModelOptions& options, const uint8_t* bytes, int64_t length);

// The frames the model reads from the bytes, one for each of model_render's frames (the
// last is the one that ended speech): the chip's own parser, the talkie reader (in the
// tms5220 layout it reads), or the synthesizer's decoder (energy, repeat, pitch and the k
// fields the frame carries; the fields a frame does not carry are 0). The volume and the
// noise seed play no part.
std::vector<LpcFrame> model_frames(const ModelOptions& options, const uint8_t* bytes, int64_t length);
