// SPDX-License-Identifier: GPL-3.0-or-later
// The shared TI-99 chains through the chip model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "hardware/chip_voice.h"
#include "synth/chain_render.h"
#include "tests/support/real_chains.h"

namespace fs = std::filesystem;

namespace {

// Totals for one chip over many chains. A chain adds at most one to chains_clipping or
// chains_wrapping, while clipped and wrapped count samples.
struct ChainCounts {
    long chains = 0, chains_clipping = 0, chains_wrapping = 0;
    long samples = 0, clipped = 0, wrapped = 0;
};

// Sums the marks of the render's frames before touching the totals, so a chain that clips in
// several frames still adds just one to chains_clipping.
void count(const ModelRender& r, ChainCounts& c) {
    long clipped = 0, wrapped = 0;
    for (const FrameMarks& m : r.frames) {
        clipped += m.clipped;
        wrapped += m.wrapped;
    }
    c.chains++;
    c.chains_clipping += clipped > 0;
    c.chains_wrapping += wrapped > 0;
    c.samples += static_cast<long>(r.samples.size());
    c.clipped += clipped;
    c.wrapped += wrapped;
}

void print(const char* chip, const ChainCounts& c) {
    std::printf("%s: %ld chains, %ld clip, %ld wrap; %.2f %% of samples clip, %ld samples wrap\n", chip,
                c.chains, c.chains_clipping, c.chains_wrapping, 100.0 * double(c.clipped) / double(c.samples),
                c.wrapped);
}

// As tms5200 (the chip they were made for) the chains last as long as on the system's own
// synthesizer and never wrap; on the tms5220's tables a few wrap and far more samples clip.
TEST(ChipRealChains, Ti99ChainsOnTms5200AndTms5220) {
    std::vector<fs::path> chains;
    if (!real_chain_files(chains)) GTEST_SKIP() << "no real chains here";
    ChainCounts as5200, as5220;
    for (const fs::path& path : chains) {
        int length = 0;
        ASSERT_TRUE(real_chain_read(path, length)) << path;
        ModelRender r5200 = chip_render(ChipId::tms5200, chain_buffer.bytes, length, 4);
        ModelRender r5220 = chip_render(ChipId::tms5220, chain_buffer.bytes, length, 4);
        ASSERT_EQ(r5200.samples.size(), 200 * r5200.frames.size()) << path;
        ASSERT_EQ(r5220.samples.size(), r5200.samples.size()) << path;

        // render_chain takes its input from globals: the bytes are still in chain_buffer from
        // real_chain_read, but the length and a path have to be set here before the call.
        chain_buffer.chain_length = length;
        std::strcpy(chain_path, "t");
        std::vector<uint8_t> own;
        render_chain(own, ChipId::tms5200);
        ASSERT_EQ(r5200.samples.size(), own.size()) << path;
        count(r5200, as5200);
        count(r5220, as5220);
    }
    print("tms5200", as5200);
    print("tms5220", as5220);
    // The rates below are pinned to this exact set of chains, so adding or removing one can shift
    // them all.
    EXPECT_EQ(as5200.chains, 360);
    EXPECT_EQ(as5200.chains_wrapping, 0);
    // Rounding leaves a small margin: 71 accepts 70.5 up to 71.5 %, which is 254 to 257 of 360
    // chains.
    EXPECT_EQ(std::lround(100.0 * double(as5200.chains_clipping) / double(as5200.chains)), 71);  // 71 %
    // The factor 10000 gives hundredths of a percent, so 31 accepts about 0.305 to 0.315 %. The
    // tms5220 check below uses 1000, for tenths of a percent.
    EXPECT_EQ(std::lround(10000.0 * double(as5200.clipped) / double(as5200.samples)), 31);     // 0.31 %
    EXPECT_EQ(as5220.chains_wrapping, 3);
    EXPECT_EQ(std::lround(1000.0 * double(as5220.clipped) / double(as5220.samples)), 48);      // 4.8 %
}

}  // namespace
