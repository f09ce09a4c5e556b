// SPDX-License-Identifier: GPL-3.0-or-later
// A whole chain through the chip: its bit input, frame by frame, and the samples written.
#include <algorithm>

#include "hardware/chip_voice.h"

namespace {

// The chip's bit input: bit 0 of each byte first, each field most significant bit first.
// Past the end of the bytes a 52xx's FIFO is empty and a 51xx's ROM reads 1 bits.
struct BitInput {
    const uint8_t* bytes;
    int64_t bits;      // 8 x the byte count
    int64_t pos = 0;   // next bit
    bool fifo;         // 52xx
    bool ran_out = false;  // a field needed a bit past the end

    // An n-bit field; a field that runs past the end is completed with the input's fill bit.
    int32_t read(int n) {
        int32_t v = 0;
        for (int i = 0; i < n; i++, pos++) {
            int bit;
            if (pos < bits) {
                bit = (bytes[pos >> 3] >> (pos & 7)) & 1;
            } else {
                ran_out = true;
                bit = fifo ? 0 : 1;
            }
            v = (v << 1) | bit;
        }
        return v;
    }
    bool empty() const { return pos >= bits; }
};

// Reads one frame as the chip's parser does. Returns the fields read: 1 energy, 2 repeat,
// 3 pitch, 4..13 K1..K10. On a 52xx, reading stops after the field that ran past the end.
int read_frame(BitInput& in, int pitch_bits, LpcFrame& frame) {
    frame = LpcFrame{};
    frame.energy = in.read(4);
    if (frame.energy == SILENCE_ENERGY || frame.energy == STOP_ENERGY) return 1;
    if (in.fifo && in.ran_out) return 1;
    frame.repeat = in.read(1);
    if (in.fifo && in.ran_out) return 2;
    frame.pitch = in.read(pitch_bits);
    int fields = 3;
    if (in.fifo && in.ran_out) return fields;
    int k_count = frame.repeat ? 0 : frame.pitch == 0 ? 4 : 10;
    for (int i = 1; i <= k_count; i++) {
        frame.k[i] = in.read(K_BITS[i]);
        fields++;
        if (in.fifo && in.ran_out) break;
    }
    return fields;
}

}  // namespace

ModelRender chip_render(ChipId chip, const uint8_t* bytes, int64_t length, int volume) {
    ModelRender render;
    render.full_scale = CHIP_FULL_SCALE;
    ChipVoice voice;
    chip_voice_start(voice, chip);
    BitInput in{bytes, std::max<int64_t>(length, 0) * 8, 0, voice.fifo_chip};
    const int pitch_bits = chip_layout(chip).pitch_bits;

    std::vector<int8_t> dac;
    dac.resize(static_cast<size_t>(CHIP_LEAD_IN_SAMPLES));
    chip_voice_lead_in(voice, ChipOutput{nullptr, dac.data(), nullptr});
    LpcFrame frame;
    while (voice.speaking) {
        int fields = read_frame(in, pitch_bits, frame);
        bool last = in.fifo && in.empty();  // the FIFO ran empty during this frame
        chip_voice_parse(voice, frame, fields, last);
        size_t start = dac.size();
        dac.resize(start + CHIP_FRAME_SAMPLES);
        render.frame_start.push_back(static_cast<int32_t>(start));
        render.frames.emplace_back();
        int played = chip_voice_play(voice, ChipOutput{nullptr, dac.data() + start, &render.frames.back()});
        dac.resize(start + static_cast<size_t>(played));
    }

    render.samples.resize(dac.size());
    for (size_t i = 0; i < dac.size(); i++) {
        int v = 128 + dac[i] * volume / 4;
        render.samples[i] = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
    return render;
}

std::vector<LpcFrame> chip_frames(ChipId chip, const uint8_t* bytes, int64_t length) {
    ChipVoice voice;
    chip_voice_start(voice, chip);
    BitInput in{bytes, std::max<int64_t>(length, 0) * 8, 0, voice.fifo_chip};
    const int pitch_bits = chip_layout(chip).pitch_bits;
    std::vector<LpcFrame> frames;
    LpcFrame frame;
    do {
        read_frame(in, pitch_bits, frame);
        frames.push_back(frame);
    } while (frame.energy != STOP_ENERGY && !(in.fifo && in.empty()));
    return frames;
}
