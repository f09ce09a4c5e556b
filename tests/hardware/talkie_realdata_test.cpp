// SPDX-License-Identifier: GPL-3.0-or-later
// The 360 TI-99 chains of the shared folder through the player on both boards.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "hardware/talkie_voice.h"
#include "tests/support/real_chains.h"

namespace fs = std::filesystem;

namespace {

// Renders each readable TI-99 chain twice, with the AVR flag on and off, and compares the pair.
// render_all fills a map keyed by file stem; the test sums the per-frame marks over it, then looks
// closer at two words by name. The exact totals belong to one set of chains, so the test skips on
// an empty map and stops on any size but the expected one.
struct ChainResult {
    ModelRender avr;
    ModelRender b32;
};

std::map<std::string, ChainResult> render_all() {
    std::map<std::string, ChainResult> out;
    std::vector<fs::path> files;
    if (!real_chain_files(files)) return out;
    for (const fs::path& f : files) {
        int count = 0;
        if (!real_chain_read(f, count)) continue;
        // Two files with the same stem would share one entry, the later overwriting the earlier,
        // and the map would come out smaller than the file list.
        ChainResult& r = out[f.stem().string()];
        // Both renders read the shared chain_buffer, so they must be done before the next
        // real_chain_read refills it.
        r.avr = talkie_render(true, chain_buffer.bytes, count, 4);
        r.b32 = talkie_render(false, chain_buffer.bytes, count, 4);
    }
    return out;
}

} // namespace

TEST(TalkieRealChains, WrapAndOverflowFigures) {
    std::map<std::string, ChainResult> all = render_all();
    if (all.empty()) GTEST_SKIP() << "no real chains here";
    ASSERT_EQ(all.size(), 360u);

    int wrapping_chains = 0, wrapped_samples = 0, wrapped_frames = 0;
    std::vector<std::string> overflowing, differing;
    for (const auto& [name, r] : all) {
        SCOPED_TRACE(name);
        const ModelRender& a = r.avr;
        // N = 200 (F + 1): frames of 200 samples, the stop frame's last and all 128.
        ASSERT_EQ(a.samples.size(), 200 * a.frames.size());
        ASSERT_EQ(a.frame_start.size(), a.frames.size());
        for (size_t f = 0; f < a.frames.size(); f++)
            EXPECT_EQ(a.frame_start[f], static_cast<int32_t>(200 * f));
        EXPECT_EQ(std::vector<uint8_t>(a.samples.end() - 200, a.samples.end()),
                  std::vector<uint8_t>(200, 128));
        EXPECT_EQ(r.b32.samples.size(), a.samples.size());

        int samples = 0, frames = 0, overflows = 0;
        for (const FrameMarks& m : a.frames) {
            samples += m.wrapped;
            // A frame counts once however many of its samples wrap: 5 wrapped samples add 5 to
            // samples and 1 to frames.
            frames += m.wrapped > 0;
            overflows += m.overflowed;
            EXPECT_EQ(m.clipped, 0);
        }
        for (const FrameMarks& m : r.b32.frames)
            EXPECT_EQ(m.overflowed, 0);
        wrapping_chains += samples > 0;
        wrapped_samples += samples;
        wrapped_frames += frames;
        if (overflows > 0) overflowing.push_back(name);
        // The boards may sound different only where a product overflowed on AVR, so this list and
        // the one above must name the same single word.
        if (r.b32.samples != a.samples) differing.push_back(name);
    }
    EXPECT_EQ(wrapping_chains, 19);
    EXPECT_EQ(wrapped_samples, 1191);
    EXPECT_EQ(wrapped_frames, 42);
    EXPECT_EQ(overflowing, std::vector<std::string>{"spt_GOODBYE"});
    EXPECT_EQ(differing, std::vector<std::string>{"spt_GOODBYE"});

    int draw = 0;
    for (const FrameMarks& m : all.at("spt_DRAW").avr.frames)
        draw += m.wrapped;
    EXPECT_EQ(draw, 429);

    // spt_GOODBYE: 66 wrapped samples in frames 11-14 on AVR, 2 in frame 11 on a 32-bit board.
    const ChainResult& bye = all.at("spt_GOODBYE");
    int avr_total = 0, b32_total = 0;
    for (size_t f = 0; f < bye.avr.frames.size(); f++) {
        // Frames are numbered from 1 here, so frame 11 is index 10.
        const int frame = static_cast<int>(f) + 1;
        const bool in_range = frame >= 11 && frame <= 14;
        if (!in_range) {
            EXPECT_EQ(bye.avr.frames[f].wrapped, 0) << "frame " << frame;
        }
        if (frame != 11) {
            EXPECT_EQ(bye.b32.frames[f].wrapped, 0) << "frame " << frame;
        }
        avr_total += bye.avr.frames[f].wrapped;
        b32_total += bye.b32.frames[f].wrapped;
    }
    EXPECT_EQ(avr_total, 66);
    EXPECT_EQ(b32_total, 2);
    // Must hold before the loop below, which reads index 13 for frame 14.
    ASSERT_GE(bye.avr.frames.size(), 14u);
    for (int frame = 11; frame <= 14; frame++)
        EXPECT_GT(bye.avr.frames[frame - 1].wrapped, 0) << "frame " << frame;
}
