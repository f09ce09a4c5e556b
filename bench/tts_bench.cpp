// SPDX-License-Identifier: GPL-3.0-or-later
// Text to chain for a ten-word phrase, whole and stage by stage: the speech library's
// synthesis (at its own rate), resampling to 8000 samples/s, encoding.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "encoder/speech_encoder.h"
#include "tts/text_to_chain.h"

namespace {

// Times the path from a fixed phrase to an encoded chain, first whole through text_to_chain, then
// stage by stage. The resampling and encoding stages take their input from speech(), which keeps
// one synthesis of the phrase, so the stages before them are not repeated in their loops. Each
// benchmark ends in set_seconds, which reports the length of that same kept speech.
const char PHRASE[] = "Please insert a cartridge and press any key to continue now";  // ten words

struct Speech {
    std::vector<short> library;
    int rate = 0;
    std::vector<float> input;
};

const Speech& speech() {
    // Built on the first call and shared afterwards. In a full run that call comes from
    // set_seconds in BM_TextToChain, after its timed loop.
    static const Speech s = [] {
        Speech out;
        std::string error;
        speech_synthesize(PHRASE, VoiceOptions{}, out.library, out.rate, error);
        speech_to_input(out.library, out.rate, out.input, error);
        return out;
    }();
    return s;
}

void set_seconds(benchmark::State& state) {
    // The input has 8000 samples per second, so 32,000 samples count as 4 s.
    state.counters["speech_s"] = static_cast<double>(speech().input.size()) / 8000.0;
}

void BM_TextToChain(benchmark::State& state) {
    std::string error;
    for (auto _ : state) {
        if (!text_to_chain(PHRASE, VoiceOptions{}, EncoderOptions(ChipId::tms5220), error)) state.SkipWithError(error.c_str());
    }
    set_seconds(state);
}
BENCHMARK(BM_TextToChain)->Unit(benchmark::kMillisecond);

void BM_Synthesis(benchmark::State& state) {
    std::vector<short> samples;
    int rate = 0;
    std::string error;
    for (auto _ : state) {
        if (!speech_synthesize(PHRASE, VoiceOptions{}, samples, rate, error)) state.SkipWithError(error.c_str());
    }
    set_seconds(state);
}
BENCHMARK(BM_Synthesis)->Unit(benchmark::kMillisecond);

void BM_Resampling(benchmark::State& state) {
    std::vector<float> input;
    std::string error;
    for (auto _ : state) {
        speech_to_input(speech().library, speech().rate, input, error);
        benchmark::DoNotOptimize(input.data());
    }
    set_seconds(state);
}
BENCHMARK(BM_Resampling)->Unit(benchmark::kMillisecond);

void BM_Encoding(benchmark::State& state) {
    for (auto _ : state) {
        // The frames are built anew in each iteration, so allocating and freeing them is timed
        // along with both encoding steps.
        std::vector<LpcFrame> frames = encode_speech(speech().input, EncoderOptions(ChipId::tms5220));
        std::string error;
        frames_to_chain(frames, error, ChipId::tms5220);
        benchmark::DoNotOptimize(frames.data());
    }
    set_seconds(state);
}
BENCHMARK(BM_Encoding)->Unit(benchmark::kMillisecond);

}  // namespace
