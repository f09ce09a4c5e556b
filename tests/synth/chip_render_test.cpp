// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "chain/chain_file_io.h"
#include "synth/chain_render.h"
#include "synth/chip_tables.h"
#include "synth/coefficient_tables.h"
#include "tests/support/real_chains.h"
#include "tests/synth/synth_test_util.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> render_as(ChipId chip) {
    std::vector<uint8_t> samples;
    render_chain(samples, chip);
    return samples;
}

// Index of the first sample where a and b differ; -1 when they are the same.
long first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return 0;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i]) return static_cast<long>(i);
    return -1;
}

// Silence, then unvoiced frames that repeat the cleared k: energy only, and the energy
// tables of the tms5200 and the tms5220 are the same.
std::vector<LpcFrame> energy_only_frames() {
    std::vector<LpcFrame> frames = {make_frame(0, 0, 0)};
    for (int e : {4, 9, 12, 9, 6}) frames.push_back(make_frame(e, 1, 0));
    return frames;
}

}  // namespace

TEST(ChipRender, DecodeReadsTheChipsLayoutAndTables) {
    const int k[11] = {0, 3, 30, 14, 1, 9, 2, 13, 6, 0, 7};
    const LpcFrame voiced = make_frame(11, 0, 29, {3, 30, 14, 1, 9, 2, 13, 6, 0, 7});
    for (ChipId chip : CHIP_ORDER) {
        SCOPED_TRACE(chip_name(chip));
        std::strcpy(chain_path, "t");
        set_rows({voiced, make_frame(4, 1, 31)});
        chain_encode_all(chip);
        reset_all();
        fifo_put({chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length});
        const ChipTables& t = chip_tables(chip);
        decode_frame(chip);
        EXPECT_EQ(synth_params.chip, chip);
        EXPECT_EQ(synth_params.new_energy, t.energy[11]);
        EXPECT_EQ(synth_params.new_pitch, t.pitch[29]);
        for (int i = 1; i <= 10; i++) EXPECT_EQ(synth_params.new_k[i], t.k[i][k[i]]) << i;
        decode_frame(chip);
        EXPECT_EQ(synth_params.new_energy, t.energy[4]);
        EXPECT_EQ(synth_params.new_pitch, t.pitch[31]);
        decode_frame(chip);
        EXPECT_EQ(synth_params.new_energy, END_ENERGY);
    }
}

// The same bytes through the tms5200's and the tms5220's tables sound the same exactly as
// long as the frames use entries the two tables share, and differ from the first frame
// that does not.
TEST(ChipRender, Tms5200AndTms5220DifferExactlyWhereTheirTablesDiffer) {
    const ChipTables& a = chip_tables(ChipId::tms5200);
    const ChipTables& b = chip_tables(ChipId::tms5220);
    for (int i = 0; i < 16; i++) ASSERT_EQ(a.energy[i], b.energy[i]);
    ASSERT_EQ(a.pitch[20], b.pitch[20]);  // the one voiced period they share
    ASSERT_NE(a.chirp[1], b.chirp[1]);
    ASSERT_EQ(a.k[1][0], b.k[1][0]);
    ASSERT_NE(a.k[3][5], b.k[3][5]);

    const long shared_samples = 6 * FRAME_SAMPLES;
    const struct {
        const char* name;
        std::vector<LpcFrame> tail;  // after the energy-only frames
        long first;                  // first sample that differs, -1 for none
    } cases[] = {
        {"energy only", {}, -1},
        {"k3 entry differs", {make_frame(9, 0, 0, {0, 31, 5, 3})}, shared_samples},
        // Turning voiced keeps the unvoiced targets through the frame (interpolation is
        // inhibited): the voiced sound starts with the stop frame's samples.
        {"shared period, chirps differ", {make_frame(9, 1, 20)}, shared_samples + FRAME_SAMPLES},
        {"pitch entry differs", {make_frame(9, 1, 40)}, shared_samples + FRAME_SAMPLES},
    };
    for (const auto& c : cases) {
        std::vector<LpcFrame> frames = energy_only_frames();
        frames.insert(frames.end(), c.tail.begin(), c.tail.end());
        encode_chain(frames);
        std::vector<uint8_t> as_5200 = render_as(ChipId::tms5200);
        std::vector<uint8_t> as_5220 = render_as(ChipId::tms5220);
        ASSERT_EQ(as_5200.size(), (frames.size() + 1) * FRAME_SAMPLES) << c.name;
        EXPECT_EQ(render_as(ChipId::tms5200), as_5200) << c.name;
        long first = first_difference(as_5200, as_5220);
        if (c.first < 0) {
            EXPECT_EQ(first, -1) << c.name;
        } else {
            // Within the 200 samples of the frame where the different entries sound.
            EXPECT_GE(first, c.first) << c.name;
            EXPECT_LT(first, c.first + FRAME_SAMPLES) << c.name;
        }
    }
}

// The tms5200's longest period is 212 samples: the pitch counter passes the tms5220's 160
// and the chirp is read beyond its sounding part.
TEST(ChipRender, LongestPeriodsRenderThroughTheWholeChirp) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < 8; i++) frames.push_back(make_frame(10, 0, 63, {16, 16, 8, 8, 8, 8, 8, 4, 4, 4}));
    encode_chain(frames);
    std::vector<uint8_t> samples = render_as(ChipId::tms5200);
    ASSERT_EQ(samples.size(), 9u * FRAME_SAMPLES);
    EXPECT_NE(samples, render_as(ChipId::tms5220));
    EXPECT_LE(lattice_state.pitch_counter, 212);
}

// TI-99/4A speech was coded for the tms5200: through its tables it hardly clips, through
// the tms5220's it clips often.
TEST(ChipRender, RealTms5200SpeechClipsOnlyThroughTheWrongTables) {
    std::vector<fs::path> chains;
    if (!real_chain_files(chains)) GTEST_SKIP() << "no real chains here";
    long total = 0, clipped_5200 = 0, clipped_5220 = 0;
    // At volume 2 the clip level 61440 gives exactly 128 +- 60.
    auto clips = [](const std::vector<uint8_t>& s) {
        long n = 0;
        for (uint8_t v : s) n += v == 188 || v == 68;
        return n;
    };
    volume_level = 2;
    for (const fs::path& path : chains) {
        int count = 0;
        ASSERT_TRUE(real_chain_read(path, count)) << path;
        chain_buffer.chain_length = count;
        std::strcpy(chain_path, "t");
        std::vector<uint8_t> a = render_as(ChipId::tms5200);
        std::vector<uint8_t> b = render_as(ChipId::tms5220);
        ASSERT_EQ(a.size(), b.size());
        total += static_cast<long>(a.size());
        clipped_5200 += clips(a);
        clipped_5220 += clips(b);
    }
    ASSERT_GT(total, 0);
    std::printf("clipped samples: tms5200 %.3f %%, tms5220 %.3f %%\n", 100.0 * clipped_5200 / total,
                100.0 * clipped_5220 / total);
    EXPECT_LT(clipped_5200 * 1000, total * 2);   // under 0.2 %
    EXPECT_GT(clipped_5220 * 100, total * 2);    // over 2 %
}
