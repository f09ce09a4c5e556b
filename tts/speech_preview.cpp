#include "tts/speech_preview.h"

#include "synth/frame_synth.h"
#include "synth/speech_fifo.h"

std::vector<uint8_t> speech_to_u8(const std::vector<short>& samples) {
    std::vector<uint8_t> out(samples.size());
    for (size_t i = 0; i < samples.size(); i++) out[i] = static_cast<uint8_t>((samples[i] >> 8) + 128);
    return out;
}

std::vector<uint8_t> render_frames(const std::vector<LpcFrame>& frames, ChipId chip) {
    const SynthParams params = synth_params;
    const LatticeState lattice = lattice_state;
    synth_params = SynthParams{};
    lattice_state = LatticeState{};
    std::vector<uint8_t> out;
    out.reserve((frames.size() + 1) * FRAME_SAMPLES);
    // The chain's stop frame ends the sound as it ends playback.
    std::vector<LpcFrame> said = frames;
    said.push_back(LpcFrame{STOP_ENERGY, 0, 0, {}});
    for (const LpcFrame& f : said) {
        const bool speaking = f.energy >= 1 && f.energy <= 14;
        set_frame_targets(f.energy, speaking ? f.repeat : 1, f.pitch, f.k, chip);
        out.resize(out.size() + FRAME_SAMPLES);
        synth_frame(out.data() + out.size() - FRAME_SAMPLES);
        if (f.energy == STOP_ENERGY) break;
    }
    synth_params = params;
    lattice_state = lattice;
    return out;
}
