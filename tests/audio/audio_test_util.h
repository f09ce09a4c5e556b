// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "audio/wave_ring.h"
#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"
#include "platform/window_headless.h"
#include "synth/chain_render.h"
#include "synth/playback_driver.h"

// A chain of n frames as the open chain: mostly voiced with a few of every other kind, or
// voiced only (no random source: every rendering gives the same samples).
inline void make_chain(int n, bool voiced_only = false) {
    std::strcpy(chain_path, "test.lpc");
    for (int i = 0; i < n; i++) {
        lpc_frame = LpcFrame{};
        lpc_frame.energy = !voiced_only && i % 9 == 0 ? 0 : 1 + i % 14;
        lpc_frame.repeat = !voiced_only && i % 7 == 3;
        lpc_frame.pitch = !voiced_only && i % 5 == 0 ? 0 : 1 + i % 63;
        for (int k = 1; k <= 10; k++) lpc_frame.k[k] = (i * 3 + k) % (K_MAX[k] + 1);
        frame_format_row(i);
    }
    frame_table.frame_count = n;
    ASSERT_EQ(chain_encode_all(ChipId::tms5220), 0);
}

// What playing the open chain queues (every pass seeds its own noise).
inline std::vector<uint8_t> rendered() {
    const FrameSink* sink = playback_sink();
    std::vector<uint8_t> samples;
    render_chain(samples, ChipId::tms5220);
    playback_set_sink(sink);
    return samples;
}

// Runs timer ticks until every buffer of the pass has come back (play_status 2).
inline bool tick_until_played(int max_ms = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(max_ms);
    while (std::chrono::steady_clock::now() < end) {
        if (play_status == 2) return true;
        playback_poll();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return false;
}

// The device's output is `copies` times `expected`, in order, with only silence (128)
// added: nothing lost, nothing twice. The disk driver at delay 0 takes samples faster than
// any sound card, so when the chip waits for free slots a slow build can leave it short of
// buffers for a moment; it then plays silence, as a device does.
inline void expect_played_with_silence_only(const std::vector<uint8_t>& device, const std::vector<uint8_t>& expected,
                                            int copies = 1) {
    size_t total = expected.size() * static_cast<size_t>(copies), matched = 0;
    for (size_t i = 0; i < device.size(); i++) {
        if (matched < total && device[i] == expected[matched % expected.size()]) {
            matched++;
        } else {
            ASSERT_EQ(device[i], 128) << "device sample " << i << " is no part of copy " << matched / expected.size()
                                      << " (a buffer lost, doubled or out of order)";
        }
    }
    EXPECT_EQ(matched, total) << "the device got " << matched / expected.size() << " whole copies";
}
