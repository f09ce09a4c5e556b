#include "analysis/chain_sound.h"

#include <algorithm>
#include <cstdlib>

#include "chain/chain_format.h"
#include "synth/chain_frames.h"
#include "synth/chip_tables.h"
#include "synth/coefficient_tables.h"
#include "synth/frame_synth.h"
#include "synth/speech_fifo.h"

namespace {

FrameKind kind_of(int energy, int repeat, int pitch) {
    if (energy == 0) return FrameKind::Silence;
    if (energy == STOP_ENERGY) return FrameKind::Stop;
    if (repeat) return FrameKind::Repeat;
    return pitch == 0 ? FrameKind::Unvoiced : FrameKind::Voiced;
}

}  // namespace

int clip_sample_high(int volume) { return CLIP_LEVEL * volume / 2048 + 128; }

void analyse_chain(const uint8_t* bytes, int length, int rate, int volume, ChainSound& out, ChipId chip) {
    out.rate = rate;
    out.volume = volume;
    out.chip = chip;
    const ChipTables& tables = chip_tables(chip);
    out.frames.clear();
    out.samples.clear();

    // The synthesizer's own state goes back as it was: a playback may be waiting to resume.
    const SynthParams saved_params = synth_params;
    const LatticeState saved_lattice = lattice_state;
    const int32_t saved_volume = volume_level.load();
    synth_params = SynthParams{};
    lattice_state = LatticeState{};
    volume_level = volume;
    // A fixed noise sequence, so that an edit changes the samples only where the sound
    // changes; playback goes on with a sequence drawn from the one it had.
    const unsigned carry = static_cast<unsigned>(std::rand());
    std::srand(1);

    const int high = clip_sample_high(volume);
    const int low = 256 - high;
    ChainFrameReader reader(bytes, length, chip);
    out.samples.reserve((static_cast<size_t>(length) * 8 / 50 + 2) * FRAME_SAMPLES);
    for (;;) {
        int repeat, pitch, k[11];
        int energy = reader.next_frame(repeat, pitch, k);
        set_frame_targets(energy, repeat, pitch, k, chip);

        FrameTrack t{};
        t.energy_index = energy;
        t.energy = energy == STOP_ENERGY ? 0 : tables.energy[energy];
        bool speaking = energy >= 1 && energy <= 14;
        t.pitch_index = speaking ? pitch : 0;
        t.pitch_period = speaking ? tables.pitch[pitch] : 0;
        t.pitch_hz = t.pitch_period > 0 ? static_cast<float>(rate) / static_cast<float>(t.pitch_period + 1) : 0.0f;
        t.kind = kind_of(energy, repeat, pitch);
        t.first_sample = static_cast<int32_t>(out.samples.size());
        for (int i = 0; i <= 10; i++) t.k_target[i] = synth_params.new_k[i];

        size_t at = out.samples.size();
        out.samples.resize(at + FRAME_SAMPLES);
        uint8_t* s = out.samples.data() + at;
        synth_frame(s);
        if (volume > 0)
            for (int i = 0; i < FRAME_SAMPLES; i++) t.clipped_samples += (s[i] >= high || s[i] <= low);
        out.frames.push_back(t);
        if (energy == STOP_ENERGY) break;
    }

    synth_params = saved_params;
    lattice_state = saved_lattice;
    volume_level = saved_volume;
    std::srand(carry);
}

int frame_at_sample(const ChainSound& sound, int64_t sample) {
    if (sound.frames.empty()) return 0;
    int64_t f = sample < 0 ? 0 : sample / FRAME_SAMPLES;
    return static_cast<int>(std::min<int64_t>(f, static_cast<int64_t>(sound.frames.size()) - 1));
}
