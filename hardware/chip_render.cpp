// SPDX-License-Identifier: GPL-3.0-or-later
// A whole chain through the chip: its bit input, frame by frame (the sample loop is
// model_trace.cpp's, one for every model).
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
    return model_render({PlaybackModel::chip, chip, volume}, bytes, length);
}

std::vector<FrameRead> chip_reads(ChipId chip, const uint8_t* bytes, int64_t length) {
    ChipVoice voice;
    chip_voice_start(voice, chip);
    ChipInput in(voice.fifo_chip, bytes, length);
    std::vector<FrameRead> reads;
    do {
        reads.push_back(in.bits.read_fields(chip));
    } while (reads.back().frame.energy != STOP_ENERGY && !(voice.fifo_chip && reads.back().data_ended));
    return reads;
}

std::vector<LpcFrame> chip_frames(ChipId chip, const uint8_t* bytes, int64_t length) {
    std::vector<LpcFrame> frames;
    for (const FrameRead& read : chip_reads(chip, bytes, length)) frames.push_back(read.frame);
    return frames;
}
