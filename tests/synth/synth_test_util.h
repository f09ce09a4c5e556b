#pragma once

#include <cstring>
#include <vector>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"
#include "synth/frame_synth.h"
#include "synth/playback_driver.h"
#include "synth/speech_fifo.h"

// Encodes `frames` through the frame table into the ChainBuffer as the open chain.
inline void encode_chain(const std::vector<LpcFrame>& frames) {
    std::strcpy(chain_path, "test.lpc");
    for (size_t i = 0; i < frames.size(); i++) {
        lpc_frame = frames[i];
        frame_format_row(static_cast<int>(i));
    }
    frame_table.frame_count = static_cast<int32_t>(frames.size());
    chain_encode_all();
}

inline LpcFrame frame(int energy, int repeat, int pitch, std::vector<int> k = {}) {
    LpcFrame f{};
    f.energy = energy;
    f.repeat = repeat;
    f.pitch = pitch;
    for (size_t i = 0; i < k.size() && i < 10; i++) f.k[i + 1] = k[i];
    return f;
}

inline void fifo_put(const std::vector<uint8_t>& bytes) {
    for (uint8_t b : bytes) {
        speech_fifo.ring[speech_fifo.write_index] = b;
        speech_fifo.write_index = (speech_fifo.write_index + 1) % FIFO_SIZE;
    }
}

inline void reset_all() {
    fifo_reset();
    synth_reset();
    synth_params = SynthParams{};
    volume_level = 2;
}
