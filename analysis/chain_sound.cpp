// SPDX-License-Identifier: GPL-3.0-or-later
#include "analysis/chain_sound.h"

#include <algorithm>

#include "chain/chain_format.h"
#include "chain/bit_io.h"
#include "synth/chip_tables.h"
#include "synth/coefficient_tables.h"
#include "synth/synth_voice.h"

namespace {

// The order of the tests matters: energy decides first, so a silent frame is Silence whatever its
// other fields hold, and a repeat with pitch 0 is Repeat, not Unvoiced.
FrameKind kind_of(int energy, int repeat, int pitch) {
    if (energy == 0) return FrameKind::Silence;
    if (energy == STOP_ENERGY) return FrameKind::Stop;
    if (repeat) return FrameKind::Repeat;
    return pitch == 0 ? FrameKind::Unvoiced : FrameKind::Voiced;
}

}  // namespace

int clip_sample_high(int volume) { return CLIP_LEVEL * volume / 2048 + 128; }

namespace {

// Compares only what was decoded from the chain. clipped_samples is a result of synthesis and is
// not filled in yet when this runs.
bool same_targets(const FrameTrack& a, const FrameTrack& b) {
    if (a.energy_index != b.energy_index || a.kind != b.kind || a.pitch_period != b.pitch_period) return false;
    for (int i = 0; i <= 10; i++)
        if (a.k_target[i] != b.k_target[i]) return false;
    return true;
}

// Exact equality of the state a frame starts from. The noise generator is left out because
// analyse_chain reseeds it from the frame index.
bool same_state(const FrameStart& a, const FrameStart& b) {
    const SynthParams &p = a.params, &q = b.params;
    if (p.prev_energy != q.prev_energy || p.prev_pitch != q.prev_pitch || p.new_energy != q.new_energy ||
        p.new_pitch != q.new_pitch || p.chip != q.chip || a.lattice.pitch_counter != b.lattice.pitch_counter)
        return false;
    for (int i = 0; i <= 10; i++)
        if (p.prev_k[i] != q.prev_k[i] || p.new_k[i] != q.new_k[i]) return false;
    for (int i = 0; i < 12; i++)
        if (a.lattice.x[i] != b.lattice.x[i]) return false;
    return true;
}

// The product wraps modulo 2^32: frame 0 gives 1, frame 1 gives 2654435762. The multiplier is odd,
// so frames below 2^32 all get different seeds.
unsigned frame_seed(size_t frame) { return static_cast<unsigned>(frame) * 2654435761u + 1u; }

}  // namespace

void analyse_chain(const uint8_t* bytes, int length, int rate, int volume, ChainSound& out, ChipId chip,
                   const ChainSound* before) {
    out.rate = rate;
    out.volume = volume;
    out.chip = chip;
    const ChipTables& tables = chip_tables(chip);
    // Passing `out` itself as `before` reuses nothing: its starts are emptied here, so the size
    // test for reuse fails.
    out.frames.clear();
    out.samples.clear();
    out.starts.clear();

    SynthVoice voice(chip);

    // Every frame's fields and targets first: they tell where the chain changed.
    BitReader reader(bytes, length);
    std::vector<FrameTrack>& tracks = out.frames;
    tracks.reserve(static_cast<size_t>(length) * 8 / 11 + 2);
    for (;;) {
        const LpcFrame f = reader.read_frame(chip);
        const int energy = f.energy, repeat = f.repeat, pitch = f.pitch;
        // In this pass the voice serves only as a decoder: set_targets leaves the k targets in
        // params.new_k, where a repeat frame still finds those of the frame before.
        voice.set_targets(f);
        FrameTrack t{};
        t.energy_index = energy;
        t.energy = energy == STOP_ENERGY ? 0 : tables.energy[energy];
        bool speaking = energy >= 1 && energy <= 14;
        t.pitch_index = speaking ? pitch : 0;
        t.pitch_period = speaking ? tables.pitch[pitch] : 0;
        // At 8000 samples/s a period of 79 gives 8000 / 80 = 100 Hz.
        t.pitch_hz = t.pitch_period > 0 ? static_cast<float>(rate) / static_cast<float>(t.pitch_period + 1) : 0.0f;
        t.kind = kind_of(energy, repeat, pitch);
        for (int i = 0; i <= 10; i++) t.k_target[i] = voice.params.new_k[i];
        tracks.push_back(t);
        if (energy == STOP_ENERGY) break;
    }
    const size_t n = tracks.size();
    // The decoding pass has moved the parameters on, so the voice goes back to its initial state
    // before any sound is made.
    voice.params = SynthParams{};
    voice.lattice = LatticeState{};

    // What `before` still gives: a head of equal frames, a tail of equal frames.
    size_t head = 0, tail = 0;
    // Samples depend on rate-independent state but also on volume and chip, and pitch_hz on the
    // rate; all three must match, and each old frame needs its stored start.
    bool reuse = before && before->rate == rate && before->volume == volume && before->chip == chip &&
                 before->starts.size() == before->frames.size() && !before->frames.empty();
    if (reuse) {
        const std::vector<FrameTrack>& old = before->frames;
        size_t common = std::min(n, old.size());
        while (head < common && same_targets(tracks[head], old[head])) head++;
        while (tail < common - head && same_targets(tracks[n - 1 - tail], old[old.size() - 1 - tail])) tail++;
        if (old.size() != n) tail = 0;  // later frames moved: their noise seeds with them
    }

    out.samples.resize(n * FRAME_SAMPLES);
    out.starts.resize(n);
    size_t from = 0;
    if (reuse && head > 0) {
        std::copy(before->samples.begin(), before->samples.begin() + static_cast<std::ptrdiff_t>(head * FRAME_SAMPLES),
                  out.samples.begin());
        std::copy(before->starts.begin(), before->starts.begin() + static_cast<std::ptrdiff_t>(head), out.starts.begin());
        for (size_t i = 0; i < head; i++) tracks[i].clipped_samples = before->frames[i].clipped_samples;
        // A stop frame ends each list and occurs nowhere else in it, so head reaches the end of
        // the old list only if it also reaches n. With from < n, starts[from] therefore exists.
        from = head < n ? head : n;
        if (from < n) {
            // The state at the first changed frame depends only on the equal frames before it, so
            // the stored one is still right, including the k values a repeat would keep.
            voice.params = before->starts[from].params;
            voice.lattice = before->starts[from].lattice;
        }
    }

    reader = BitReader(bytes, length);
    // Frames are read in sequence, so the kept ones are read and dropped to bring the reader to
    // frame `from`.
    for (size_t j = 0; j < from; j++) reader.read_frame(chip);
    for (size_t j = from; j < n; j++) {
        // Taken before set_targets, so it is the state on entry, the same point from which a later
        // call resumes.
        FrameStart start{voice.params, voice.lattice};
        // Once the state and every later frame are those of `before`, so is the rest.
        if (reuse && j > from && j >= n - tail && same_state(start, before->starts[j])) {
            // Reaching this needs a nonzero tail, which is kept only for equal frame counts, so
            // frame j has the same offset in both analyses.
            std::copy(before->samples.begin() + static_cast<std::ptrdiff_t>(j * FRAME_SAMPLES), before->samples.end(),
                      out.samples.begin() + static_cast<std::ptrdiff_t>(j * FRAME_SAMPLES));
            std::copy(before->starts.begin() + static_cast<std::ptrdiff_t>(j), before->starts.end(),
                      out.starts.begin() + static_cast<std::ptrdiff_t>(j));
            for (size_t i = j; i < n; i++) tracks[i].clipped_samples = before->frames[i].clipped_samples;
            break;
        }
        out.starts[j] = start;
        // Must come before the noise test, which looks at this frame's new_pitch.
        voice.set_targets(reader.read_frame(chip));
        uint8_t* s = out.samples.data() + j * FRAME_SAMPLES;
        // Noise is drawn only where the pitch is or goes to 0.
        if (voice.params.prev_pitch == 0 || voice.params.new_pitch == 0) voice.noise.reseed(frame_seed(j));
        const int clipped = voice.frame(s, volume);
        // At volume 0 every sample is 128: none reads as clipped.
        tracks[j].clipped_samples = volume > 0 ? clipped : 0;
    }
    // Set for every frame here, since the reused ones skip the synthesis loop.
    for (size_t j = 0; j < n; j++) tracks[j].first_sample = static_cast<int32_t>(j * FRAME_SAMPLES);

}

int frame_at_sample(const ChainSound& sound, int64_t sample) {
    if (sound.frames.empty()) return 0;
    // With 200 samples per frame, sample 450 is in frame 2.
    int64_t f = sample < 0 ? 0 : sample / FRAME_SAMPLES;
    return static_cast<int>(std::min<int64_t>(f, static_cast<int64_t>(sound.frames.size()) - 1));
}
