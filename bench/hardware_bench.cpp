// SPDX-License-Identifier: GPL-3.0-or-later
// Rendering a full 64 KB chain of voiced frames through the chip model, per chip, and
// through every playback model; checking a 611-word vocabulary as `check --all` does;
// fitting chains to a model.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_chains.h"
#include "chain/chain_format.h"
#include "cli/check_command.h"
#include "formats/frame_stream.h"
#include "hardware/chip_voice.h"
#include "hardware/model_trace.h"
#include "hardware/playback_model.h"
#include "transform/chain_transforms.h"
#include "transform/model_fit.h"

namespace {

// The argument is the ChipId.
void BM_ChipRender64K(benchmark::State& state) {
    const ChipId chip = CHIP_ORDER[state.range(0)];
    make_voiced_chain(FULL_CHAIN_VOICED_FRAMES, chip);
    size_t samples = 0;
    for (auto _ : state) {
        ModelRender r = chip_render(chip, chain_buffer.bytes, chain_buffer.chain_length, 4);
        samples = r.samples.size();
        benchmark::DoNotOptimize(r.samples.data());
    }
    state.SetLabel(chip_name(chip));
    double seconds_of_sound = static_cast<double>(samples) / 8000.0;
    state.counters["bytes"] = static_cast<double>(chain_buffer.chain_length);
    state.counters["sound_s"] = seconds_of_sound;
    state.counters["realtime_x"] =
        benchmark::Counter(seconds_of_sound * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// The argument is the PlaybackModel; the chain is the tms5220's.
void BM_ModelRender64K(benchmark::State& state) {
    const auto model = static_cast<PlaybackModel>(state.range(0));
    make_voiced_chain(FULL_CHAIN_VOICED_FRAMES, ChipId::tms5220);
    size_t samples = 0;
    for (auto _ : state) {
        ModelRender r = model_render({model, ChipId::tms5220}, chain_buffer.bytes, chain_buffer.chain_length);
        samples = r.samples.size();
        benchmark::DoNotOptimize(r.samples.data());
    }
    state.SetLabel(model_name(model));
    state.counters["sound_s"] = static_cast<double>(samples) / 8000.0;
}

// A trace of the full chain brought up to date after frame `at` changed (its k1 one step
// on, then back), per model and kept-state spacing. Arguments: PlaybackModel, keep_every,
// the frame changed. kept_kb: the voice states the trace holds.
void BM_ModelTraceUpdate64K(benchmark::State& state) {
    const auto model = static_cast<PlaybackModel>(state.range(0));
    const int at = static_cast<int>(state.range(2));
    make_voiced_chain(FULL_CHAIN_VOICED_FRAMES, ChipId::tms5220);
    const std::vector<uint8_t> before(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
    chain_parse_all(ChipId::tms5220);
    lpc_frame = LpcFrame{};
    lpc_frame.energy = row_read_field(frame_table.rows[at].text, COL_ENERGY);
    lpc_frame.pitch = row_read_field(frame_table.rows[at].text, COL_PITCH);
    for (int k = 1; k <= 10; k++) lpc_frame.k[k] = row_read_field(frame_table.rows[at].text, k_column(k));
    lpc_frame.k[1] ^= 1;
    frame_format_row(at);
    chain_encode_all(ChipId::tms5220);
    const std::vector<uint8_t> after(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
    const ModelOptions options(model, ChipId::tms5220);
    ModelTrace trace;
    trace.keep_every = static_cast<int32_t>(state.range(1));
    model_trace_update(options, before.data(), static_cast<int64_t>(before.size()), trace);
    bool edited = false;
    double redone = 0;
    for (auto _ : state) {
        edited = !edited;
        const std::vector<uint8_t>& bytes = edited ? after : before;
        model_trace_update(options, bytes.data(), static_cast<int64_t>(bytes.size()), trace);
        redone += trace.redone_frames;
        benchmark::DoNotOptimize(trace.render.samples.data());
    }
    size_t kept = 0;
    std::visit([&kept](const auto& k) { kept = k.size() * sizeof(k.front()); }, trace.kept);
    state.SetLabel(model_name(model));
    state.counters["kept_kb"] = static_cast<double>(kept) / 1024.0;
    state.counters["redone_frames"] = redone / static_cast<double>(state.iterations());
}

// 611 words of 20 to 60 voiced frames (about 0.5 to 1.5 s each, 40 on average), checked
// one after the other on a model as `check --all` does.
void BM_CheckVocabulary611(benchmark::State& state) {
    const auto model = static_cast<PlaybackModel>(state.range(0));
    std::vector<std::vector<uint8_t>> words;
    for (int w = 0; w < 611; w++) {
        make_voiced_chain(20 + w % 41, ChipId::tms5220);
        words.emplace_back(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
    }
    int64_t clipped = 0;
    for (auto _ : state) {
        clipped = 0;
        for (const std::vector<uint8_t>& word : words)
            clipped += check_chain(word, model, ChipId::tms5220, nullptr).clipped;
        benchmark::DoNotOptimize(clipped);
    }
    state.SetLabel(model_name(model));
    state.counters["samples_clipped"] = static_cast<double>(clipped);
}

// frames_fit_model over a chain of `frames` voiced frames (energies 1..14 in turn, so that
// many clip or wrap on the chip); the arguments are the PlaybackModel and the frame count.
void BM_FitModel(benchmark::State& state) {
    const auto model = static_cast<PlaybackModel>(state.range(0));
    make_voiced_chain(static_cast<int>(state.range(1)), ChipId::tms5220);
    chain_parse_all(ChipId::tms5220);
    const std::vector<LpcFrame> frames = chain_frames();
    ModelFit fit;
    for (auto _ : state) {
        std::vector<LpcFrame> fitted = frames;
        fit = frames_fit_model(fitted, model, ChipId::tms5220);
        benchmark::DoNotOptimize(fitted.data());
    }
    state.SetLabel(model_name(model));
    state.counters["frames_changed"] = fit.changed;
    state.counters["frames_left"] = static_cast<double>(fit.left.size());
}

// frames_fit_model over the 360 words of the TI-99 vocabulary (BRANTHOLM_REALDATA), one
// after the other; the arguments are the PlaybackModel and the ChipId. Counters: the frames
// the model marks before and after, per word.
void BM_FitRealWords(benchmark::State& state) {
    const auto model = static_cast<PlaybackModel>(state.range(0));
    const auto chip = static_cast<ChipId>(state.range(1));
    std::vector<std::vector<LpcFrame>> words;
    const std::filesystem::path dir = std::filesystem::path(BRANTHOLM_REALDATA) / "ti99";
    if (std::filesystem::is_directory(dir))
        for (const auto& entry : std::filesystem::directory_iterator(dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            words.push_back(chain_frames_read(bytes, chip).frames);
        }
    if (words.empty()) {
        state.SkipWithError("no real chains here");
        return;
    }
    auto dirty = [&](const std::vector<LpcFrame>& frames) {
        int n = 0;
        for (const FrameMarks& m : frames_model_marks(frames, model, chip)) n += m.clipped > 0 || m.wrapped > 0;
        return n;
    };
    int before = 0, after = 0;
    for (const std::vector<LpcFrame>& w : words) before += dirty(w);
    for (auto _ : state) {
        after = 0;
        for (const std::vector<LpcFrame>& w : words) {
            std::vector<LpcFrame> fitted = w;
            after += static_cast<int>(frames_fit_model(fitted, model, chip).left.size());
            benchmark::DoNotOptimize(fitted.data());
        }
    }
    state.SetLabel(std::string(model_name(model)) + " " + chip_name(chip));
    state.counters["words"] = static_cast<double>(words.size());
    state.counters["dirty_before"] = before;
    state.counters["dirty_after"] = after;
    state.counters["s_per_word"] = benchmark::Counter(static_cast<double>(words.size()),
                                                      benchmark::Counter::kIsIterationInvariantRate |
                                                          benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_FitRealWords)
    ->Args({static_cast<int>(PlaybackModel::chip), static_cast<int>(ChipId::tms5220)})
    ->Args({static_cast<int>(PlaybackModel::chip), static_cast<int>(ChipId::tms5200)})
    ->Args({static_cast<int>(PlaybackModel::talkie), static_cast<int>(ChipId::tms5220)})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitModel)->Args({0, 400})->Args({1, 400})->Args({2, 400})->Args({1, FULL_CHAIN_VOICED_FRAMES})
    ->Args({2, FULL_CHAIN_VOICED_FRAMES})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelRender64K)->DenseRange(0, MODEL_COUNT - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelTraceUpdate64K)
    ->ArgsProduct({{0, 1, 2}, {1, 4, 16, 64}, {100, FULL_CHAIN_VOICED_FRAMES / 2, FULL_CHAIN_VOICED_FRAMES - 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckVocabulary611)->DenseRange(0, MODEL_COUNT - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ChipRender64K)->DenseRange(0, CHIP_COUNT - 1)->Unit(benchmark::kMillisecond);
