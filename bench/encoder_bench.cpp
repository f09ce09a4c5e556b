// The encoder's speed and quality. Test utterances come from espeak-ng, made into the
// build folder on first use; each is encoded, rendered through the synthesizer exactly as
// playback renders it, and compared with the 8 kHz input frame by frame: the mean
// log-spectral distance (dB) between the 10th-order LPC envelopes of input and output,
// for voiced and unvoiced frames apart.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "chain/chain_format.h"
#include "encoder/lpc_math.h"
#include "encoder/speech_encoder.h"
#include "encoder/speech_input.h"
#include "synth/chain_render.h"
#include "synth/frame_synth.h"

namespace fs = std::filesystem;

namespace {

struct Utterance {
    const char* voice;
    const char* text;
};

const Utterance UTTERANCES[] = {
    {"en", "Hello, this is a speech synthesizer test. How are you today?"},
    {"en", "The quick brown fox jumps over the lazy dog."},
    {"en-us", "Please insert a cartridge and press any key to continue."},
    {"fr", "Bonjour, je suis une puce de synthèse vocale."},
    {"fr", "Attention, la batterie est presque vide."},
};

std::vector<std::vector<float>> load_utterances(std::string& error) {
    std::vector<std::vector<float>> out;
    fs::path dir = fs::path(BRANTHOLM_BENCH_DATA) / "utterances";
    fs::create_directories(dir);
    int n = 0;
    for (const Utterance& u : UTTERANCES) {
        fs::path wav = dir / ("u" + std::to_string(n++) + ".wav");
        if (!fs::exists(wav)) {
            std::string cmd = std::string("espeak-ng -v ") + u.voice + " -w '" + wav.string() + "' \"" + u.text + "\"";
            if (std::system(cmd.c_str()) != 0) {
                error = "espeak-ng is needed to make the test utterances (apt-get install espeak-ng)";
                return {};
            }
        }
        std::vector<float> samples;
        if (!read_speech(wav.string(), samples, error)) return {};
        out.push_back(std::move(samples));
    }
    return out;
}

struct Quality {
    double voiced = 0, unvoiced = 0;
    int voiced_frames = 0, unvoiced_frames = 0;
};

double block_distance(const float* a, const float* b) {
    constexpr int BINS = 129;
    double ea[BINS], eb[BINS];
    block_envelope_db(a, 200, BINS, ea);
    block_envelope_db(b, 200, BINS, eb);
    double sum = 0;
    for (int i = 0; i < BINS; i++) sum += (ea[i] - eb[i]) * (ea[i] - eb[i]);
    return std::sqrt(sum / BINS);
}

void measure(const std::vector<float>& input, const EncoderOptions& options, Quality& q) {
    std::vector<LpcFrame> frames = encode_speech(input, options);
    std::string error;
    if (!frames_to_chain(frames, error)) return;
    volume_level = 2;
    std::vector<uint8_t> out;
    render_chain(out);
    // The synthesizer's u0 is the input times the clip level; at volume 2 a sample is u0 / 1024.
    const double scale = CLIP_LEVEL / 1024.0;
    std::vector<float> heard(out.size());
    for (size_t i = 0; i < out.size(); i++) heard[i] = static_cast<float>((out[i] - 128) / scale);
    // Every block whose input is above -40 dB of full scale counts, whatever the encoder
    // made of it; it is voiced when its frame is voiced.
    for (size_t f = 0; f < frames.size(); f++) {
        const LpcFrame& fr = frames[f];
        bool voiced_now = fr.energy > 0 && fr.pitch != 0;
        size_t at = f * 200;
        if (at + 200 > input.size() || at + 200 > heard.size()) break;
        double level = 0;
        for (size_t i = at; i < at + 200; i++) level += double(input[i]) * input[i];
        if (std::sqrt(level / 200) < 0.01) continue;
        double d = block_distance(input.data() + at, heard.data() + at);
        if (voiced_now) {
            q.voiced += d;
            q.voiced_frames++;
        } else {
            q.unvoiced += d;
            q.unvoiced_frames++;
        }
    }
}

void BM_EncodeUtterances(benchmark::State& state) {
    std::string error;
    std::vector<std::vector<float>> utterances = load_utterances(error);
    if (utterances.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    EncoderOptions options;
    double seconds = 0;
    for (const auto& u : utterances) seconds += u.size() / 8000.0;
    for (auto _ : state) {
        for (const auto& u : utterances) benchmark::DoNotOptimize(encode_speech(u, options));
    }
    Quality q;
    for (const auto& u : utterances) measure(u, options, q);
    state.counters["realtime_x"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["lsd_voiced_dB"] = q.voiced / std::max(q.voiced_frames, 1);
    state.counters["lsd_unvoiced_dB"] = q.unvoiced / std::max(q.unvoiced_frames, 1);
    state.counters["audio_s"] = seconds;
}

}  // namespace

BENCHMARK(BM_EncodeUtterances)->Unit(benchmark::kMillisecond);
