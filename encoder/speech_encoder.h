// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder: speech at 8000 samples/s into frames of the chip's format, 200 samples
// (25 ms) each, with indices into the system's own coefficient tables.
//
// Each frame is analysed a little after the end of its 200 samples: the synthesizer moves
// from the previous frame's targets to this frame's during the frame, so its sound is then
// centred on the input it came from. Each frame is then refined in a closed loop against
// the encoder's copy of the synthesizer (encoder/closed_loop.h).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "encoder/target_voice.h"

struct EncoderOptions {
    // The chip is part of every set of options: there is no encoding for no chip.
    explicit EncoderOptions(ChipId frames_chip) : chip(frames_chip) {}

    int pitch_offset = 0;             // pitch index steps added to every voiced frame
    int pitch_override = 0;           // 1..63 (1..31 on 5-bit chips): every voiced frame takes this index
    int gain = 0;                     // energy index steps added to every speaking frame
    double unvoiced_threshold = 0.4;  // periodicity (0..1) below which a frame is unvoiced
    bool repeat = true;               // repeated frames where k barely changes
    bool trim = false;                // drop leading and trailing silence frames
    ChipId chip;                      // whose tables the frames index (5-bit pitch on some)
    // The player the frames are made for: quantized to its tables, judged as heard there,
    // never wrapping there. talkie takes the tms5220 layout whatever `chip` says.
    EncoderTarget target = EncoderTarget::chip;
    // Fraction of the samples that may clip on the target, for a louder chain; below 0 the
    // default: none, so that the chain plays clean where it was made for.
    double allow_clip = -1;
    int threads = 0;                  // threads for the closed loop, 0: the machine's cores
    // A second player on which no frame may wrap either (energies lowered after the closed
    // loop, as for the target); none when it is the target itself.
    EncoderTarget also_clean_on = EncoderTarget::brantholm;
};

struct EncodeStats {
    int silence = 0, voiced = 0, unvoiced = 0, repeated = 0;
    int trimmed_front = 0;  // silence frames the trim dropped before the first frame
};

// Frames for `samples` (-1..1, 8000 samples/s). For the brantholm target the input's full
// scale is the synthesizer's clip level; for the chip and the player the input is brought
// to a level at which its loudest frames sit just under the target's full scale.
// `progress` (may be empty) receives 0..1 now and then.
std::vector<LpcFrame> encode_speech(const std::vector<float>& samples, const EncoderOptions& options,
                                    EncodeStats* stats = nullptr,
                                    const std::function<void(double)>& progress = {});

// The frames as the open chain (rows, then bytes in the layout of `chip`). False, with a
// message, when they do not fit in 65,536 bytes; the chain is then left empty.
bool frames_to_chain(const std::vector<LpcFrame>& frames, std::string& error, ChipId chip);

// RMS of the synthesizer's filter output for energy 1, with the frame's k and pitch, in a
// steady state: the scale between an energy value and the sound it makes.
double unit_gain(const LpcFrame& frame, ChipId chip);

// The frames' line of the encoding summary for `target`: "clean on chip", or how many
// frames clip or wrap there ("3 frames clip, 1 wraps on talkie").
std::string target_summary(const std::vector<LpcFrame>& frames, EncoderTarget target, ChipId chip);
