// SPDX-License-Identifier: GPL-3.0-or-later
// The encoder's test set and quality measures, for the encoder benchmark.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "hardware/playback_model.h"

struct TestUtterance {
    std::string name;
    std::string wav;             // the file as made (any rate)
    std::vector<float> samples;  // at 8000 samples/s
    bool held_out = false;       // kept out of the encoder's tuning
};

// Makes the test set into `folder` on first use (espeak-ng and flite). Empty, with a
// message naming what is missing, when a generator fails.
std::vector<TestUtterance> load_test_set(const std::string& folder, std::string& error);

// Human voices: the recordings of Debian's pocketsphinx-testdata package (LibriVox
// readings, spoken commands and digits), when it is installed; empty otherwise. About half
// are marked held out.
std::vector<TestUtterance> load_human_set(std::string& error);

// A whisper of `voice`: its spectral envelope (LPC every 10 ms) over white noise at the
// same level, as a voice without its vocal folds sounds.
std::vector<float> whispered(const std::vector<float>& voice);

struct UtteranceQuality {
    double voiced_lsd = 0, unvoiced_lsd = 0, lsd = 0;  // mean dB over the blocks measured
    int voiced_blocks = 0, unvoiced_blocks = 0;
    double stoi = 0;
    double spectral_lsd = 0;  // the usual log-spectral distance (dB): FFT spectra, 300..3400 Hz
    int lag = 0;  // samples the resynthesis was moved back by to align it
};

// Renders the frames through the synthesizer as playback does, aligns the result to the
// input (best lag within +-60 ms) and measures it: the mean over three renders with
// different unvoiced noise.
UtteranceQuality measure_utterance(const std::vector<float>& input, const std::vector<LpcFrame>& frames);

// One chain as heard through one playback model.
struct ModelQuality {
    double stoi = 0, lsd = 0;  // lsd: LPC envelopes, mean dB over the blocks above -40 dB of full scale
    double spectral_lsd = 0;   // the usual log-spectral distance (UtteranceQuality)
    int64_t samples = 0;       // samples the model played
    int64_t clipped = 0;       // samples past the model's full scale (the chip's DAC, the synthesizer's clip level)
    int64_t wrapped = 0;       // samples on which a value wrapped (chip lattice, talkie output byte)
    int64_t overflowed = 0;    // talkie on AVR: samples with a 16-bit product that overflowed
};

// The frames as a chain of `chip` played through `model` (brantholm, chip or talkie), aligned
// and measured against the input. Through the brantholm model the figures are those of
// measure_utterance (the input's 1.0 is the synthesizer's clip level); through the chip
// and talkie models the sound is first brought to the input's RMS level, since a chain's
// level on the hardware is set by its volume, not by the encoder's input scale, and it is
// aligned at the lag that scores best on STOI (within +-50 ms).
ModelQuality measure_on_model(const std::vector<float>& input, const std::vector<LpcFrame>& frames,
                              PlaybackModel model, ChipId chip = ChipId::tms5220);
