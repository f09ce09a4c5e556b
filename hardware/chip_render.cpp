// SPDX-License-Identifier: GPL-3.0-or-later
// A whole chain through the chip: its bit input, frame by frame, and the samples written.
#include <algorithm>
#include <vector>

#include "chain/bit_io.h"
#include "hardware/chip_voice.h"

namespace {

// A 52xx starts speaking only when the ninth byte reaches its FIFO; a host that pads a
// shorter chain with 0xFF bytes (all 1 bits) makes it speak as if those bits followed.
constexpr int64_t FIFO_START_BYTES = 9;

// The chip's bit input: bit 0 of each byte first, each field most significant bit first.
// A 52xx takes the bytes through its FIFO, a 51xx reads them as its speech ROM (1 bits
// past the end).
struct ChipInput {
    std::vector<uint8_t> padded;
    BitReader bits;

    ChipInput(bool fifo, const uint8_t* bytes, int64_t length)
        : bits(bytes, std::max<int64_t>(length, 0), 0, fifo ? DataEnd::fifo : DataEnd::ones) {
        if (!fifo || length <= 0 || length >= FIFO_START_BYTES) return;
        padded.assign(bytes, bytes + length);
        padded.resize(static_cast<size_t>(FIFO_START_BYTES), 0xFF);
        bits = BitReader(padded.data(), FIFO_START_BYTES, 0, DataEnd::fifo);
    }
    ChipInput(const ChipInput&) = delete;  // `bits` may point into `padded`
};

}  // namespace

ModelRender chip_render(ChipId chip, const uint8_t* bytes, int64_t length, int volume) {
    ModelRender render;
    render.full_scale = CHIP_FULL_SCALE;
    ChipVoice voice;
    chip_voice_start(voice, chip);
    ChipInput in(voice.fifo_chip, bytes, length);

    std::vector<int8_t> dac;
    dac.resize(static_cast<size_t>(CHIP_LEAD_IN_SAMPLES));
    chip_voice_lead_in(voice, ChipOutput{nullptr, dac.data(), nullptr});
    while (voice.speaking) {
        const FrameRead read = in.bits.read_fields(chip);
        // On a 52xx the FIFO ran empty during this frame: speech ends after it.
        chip_voice_parse(voice, read.frame, read.fields, voice.fifo_chip && read.data_ended);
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
    ChipInput in(voice.fifo_chip, bytes, length);
    std::vector<LpcFrame> frames;
    FrameRead read;
    do {
        read = in.bits.read_fields(chip);
        frames.push_back(read.frame);
    } while (read.frame.energy != STOP_ENERGY && !(voice.fifo_chip && read.data_ended));
    return frames;
}
