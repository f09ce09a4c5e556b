// SPDX-License-Identifier: GPL-3.0-or-later
// Reading whole vocabularies: 600 words of about 300 bytes each, as C, Python and hex text,
// and listing them (frame counts and durations, as the words command does).
#include <benchmark/benchmark.h>

#include "formats/frame_stream.h"
#include "formats/vocabulary.h"

namespace {

// 600 words of 40 to 100 voiced, unvoiced and silence frames each.
std::vector<NamedChain> make_words() {
    std::vector<NamedChain> words;
    for (int w = 0; w < 600; w++) {
        std::vector<LpcFrame> frames;
        // Spreads the lengths over 40 to 100 without a random generator, so each run reads the
        // same text: word 0 has 40 frames, word 1 has 77, word 2 has 53.
        int count = 40 + (w * 37) % 61;
        for (int i = 0; i < count; i++) {
            LpcFrame f{};
            // Stays within 0 to 14, since 15 is the stop code and would end the word early.
            f.energy = i % 9 == 0 ? 0 : 1 + (i + w) % 14;
            f.pitch = i % 5 == 0 ? 0 : 1 + (i * 3 + w) % 63;
            // The modulus keeps each index within 0 to K_MAX[k]; k counts from 1, as the frame's
            // coefficients do.
            for (int k = 1; k <= 10; k++) f.k[k] = (i * 7 + k + w) % (K_MAX[k] + 1);
            frames.push_back(f);
        }
        words.push_back({"spWORD_" + std::to_string(w), chain_frames_write(frames, nullptr, ChipId::tms5220)});
    }
    return words;
}

// Shared by the C and Python benchmarks. The words and their text are made before the loop, so
// only reading is timed.
void read_vocabulary_of(benchmark::State& state, ChainFormat format) {
    std::vector<NamedChain> words = make_words();
    std::string text = write_vocabulary(words, format, ChipId::tms5220);
    VocabularyRequest request(ChipId::tms5220);
    request.label = "bench";
    for (auto _ : state) {
        // A fresh Vocabulary each round keeps one reading from adding to the last.
        Vocabulary v;
        std::string error;
        read_vocabulary(text, request, &v, &error);
        // Stops a reader that drops words from passing as a fast one.
        if (v.chains.size() != words.size()) state.SkipWithError("words lost");
        benchmark::DoNotOptimize(v.chains.data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
    state.counters["words"] = static_cast<double>(words.size());
}

void BM_ReadVocabularyC(benchmark::State& state) { read_vocabulary_of(state, ChainFormat::Arduino); }
void BM_ReadVocabularyPython(benchmark::State& state) { read_vocabulary_of(state, ChainFormat::Python); }

// Times reading plus a chain_summary of each word; the frame total is kept so that the summaries
// are not optimized away.
void BM_ReadAndListVocabularyC(benchmark::State& state) {
    std::string text = write_vocabulary(make_words(), ChainFormat::Arduino, ChipId::tms5220);
    VocabularyRequest request(ChipId::tms5220);
    for (auto _ : state) {
        Vocabulary v;
        std::string error;
        read_vocabulary(text, request, &v, &error);
        int frames = 0;
        for (const NamedChain& c : v.chains) frames += chain_summary(c.bytes, ChipId::tms5220).frames;
        benchmark::DoNotOptimize(frames);
    }
}

void BM_ReadHexText64K(benchmark::State& state) {
    std::vector<uint8_t> bytes(65536);
    // 31 is odd, so each run of 256 bytes holds every value once: 0, 31, 62 and so on, wrapping at
    // i = 9 from 279 to 23.
    for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<uint8_t>(i * 31);
    std::string text = write_chain(bytes, ChainFormat::Hex, "x", ChipId::tms5220);
    VocabularyRequest request(ChipId::tms5220);
    for (auto _ : state) {
        Vocabulary v;
        std::string error;
        read_vocabulary(text, request, &v, &error);
        benchmark::DoNotOptimize(v.chains.data());
    }
}

}  // namespace

BENCHMARK(BM_ReadVocabularyC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadVocabularyPython)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndListVocabularyC)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadHexText64K)->Unit(benchmark::kMillisecond);
