// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstring>
#include <vector>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"
#include "synth/frame_synth.h"
#include "synth/playback_driver.h"
#include "synth/speech_fifo.h"
#include "tests/support/lpc_frames.h"

// Encodes `frames` through the frame table into the ChainBuffer as the open chain.
inline void encode_chain(const std::vector<LpcFrame>& frames) {
    // A non-empty path makes the chain count as open; play_chain queues nothing while it is empty.
    std::strcpy(chain_path, "test.lpc");
    set_rows(frames);
    chain_encode_all(ChipId::tms5220);
}

// Fills the ring directly, with no decoding; callers must keep unread bytes below FIFO_SIZE.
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
    // Set after the assignment above, which would otherwise overwrite the chip.
    synth_params.chip = ChipId::tms5220;
    volume_level = 2;
}
