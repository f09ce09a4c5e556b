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

struct EncoderOptions {
    int pitch_offset = 0;             // pitch index steps added to every voiced frame
    int pitch_override = 0;           // 1..63 (1..31 on 5-bit chips): every voiced frame takes this index
    int gain = 0;                     // energy index steps added to every speaking frame
    double unvoiced_threshold = 0.4;  // periodicity (0..1) below which a frame is unvoiced
    bool repeat = true;               // repeated frames where k barely changes
    bool trim = false;                // drop leading and trailing silence frames
    ChipId chip = ChipId::tms5220;    // whose tables the frames index (5-bit pitch on some)
};

struct EncodeStats {
    int silence = 0, voiced = 0, unvoiced = 0, repeated = 0;
};

// Frames for `samples` (-1..1, 8000 samples/s; full scale is the synthesizer's clip level).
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
