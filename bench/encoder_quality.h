// The encoder's test set and quality measures, for the encoder benchmark.
#pragma once

#include <string>
#include <vector>

#include "chain/chain_format.h"

struct TestUtterance {
    std::string name;
    std::string wav;             // the file as made (any rate)
    std::vector<float> samples;  // at 8000 samples/s
};

// Makes the test set into `folder` on first use (espeak-ng and flite). Empty, with a
// message naming what is missing, when a generator fails.
std::vector<TestUtterance> load_test_set(const std::string& folder, std::string& error);

struct UtteranceQuality {
    double voiced_lsd = 0, unvoiced_lsd = 0, lsd = 0;  // mean dB over the blocks measured
    int voiced_blocks = 0, unvoiced_blocks = 0;
    double stoi = 0;
    int lag = 0;  // samples the resynthesis was moved back by to align it
};

// Renders the frames through the synthesizer as playback does, aligns the result to the
// input (best lag within +-60 ms) and measures it: the mean over three renders with
// different unvoiced noise.
UtteranceQuality measure_utterance(const std::vector<float>& input, const std::vector<LpcFrame>& frames);
