// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <thread>
#include <vector>

#include "analysis/chain_analysis.h"
#include "analysis/chain_sound.h"
#include "synth/chain_render.h"
#include "synth/coefficient_tables.h"
#include "synth/frame_synth.h"
#include "synth/speech_fifo.h"
#include "tests/analysis/analysis_test_util.h"

namespace {

// Encodes frames into the global chain_buffer, has analyse_chain synthesize and measure them, and
// compares the result with an independent answer: the frame table, render_chain's samples, a count
// over the output bytes or an analysis made from scratch. open_frames overwrites both chain_buffer
// and frame_table, so it has to run before the analysis it feeds, and results kept from an earlier
// chain must live in their own ChainSound or ChainAnalysis. The later tests carry one result
// through a series of edits to check that reuse changes nothing.
std::vector<LpcFrame> mixed_frames() {
    return {
        make_frame(0, 0, 0),
        make_frame(7, 0, 0, {20, 12, 7, 8}),  // unvoiced
        make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}),
        make_frame(10, 1, 38),  // repeat
        make_frame(12, 0, 1, {3, 30, 1, 14, 2, 13, 4, 0, 7, 1}),
        make_frame(3, 0, 63, {31, 0, 15, 0, 15, 0, 15, 7, 0, 7}),
        make_frame(0, 0, 0),
        make_frame(14, 0, 0, {0, 31, 0, 15}),
    };
}

// The order of the tests decides the kind: energy 0 is silence whatever the other fields hold, and
// a repeat is reported as such before its pitch is looked at. The row (10, 1, 38) is therefore
// Repeat, not Voiced.
FrameKind row_kind(const char* row) {
    int energy = row_read_field(row, COL_ENERGY);
    if (energy == 0) return FrameKind::Silence;
    if (row_read_field(row, COL_REPEAT) == 1) return FrameKind::Repeat;
    return row_read_field(row, COL_PITCH) == 0 ? FrameKind::Unvoiced : FrameKind::Voiced;
}

TEST(ChainSound, TracksEqualTheFrameTableAtBothRates) {
    open_frames(mixed_frames());
    for (int rate : {8000, 10000}) {
        ChainSound sound;
        analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, rate, ANALYSIS_VOLUME, sound, ChipId::tms5220);
        int n = frame_table.frame_count;
        // Asserted, not just expected, because the loop below indexes sound.frames by table row.
        // The eight rows and the stop give 9 frames and 1800 samples.
        ASSERT_EQ(static_cast<int>(sound.frames.size()), n + 1);  // and the stop frame
        ASSERT_EQ(sound.samples.size(), static_cast<size_t>((n + 1) * FRAME_SAMPLES));
        for (int i = 0; i < n; i++) {
            SCOPED_TRACE(i);
            const char* row = frame_table.rows[i].text;
            const FrameTrack& t = sound.frames[static_cast<size_t>(i)];
            int energy = row_read_field(row, COL_ENERGY);
            EXPECT_EQ(t.energy_index, energy);
            EXPECT_EQ(t.energy, energy_table[energy]);
            EXPECT_EQ(t.kind, row_kind(row));
            // A silent row counts as pitch 0 whatever its pitch field reads, as the decoder's
            // target step treats it.
            int pitch = energy == 0 ? 0 : row_read_field(row, COL_PITCH);
            EXPECT_EQ(t.pitch_index, pitch);
            EXPECT_EQ(t.pitch_period, pitch_table[pitch]);
            // The pitch counter runs 0..period, so one cycle lasts period + 1 samples: a period of
            // 79 at 8000 Hz is 100 Hz. Of the values checked here, this is the one that depends on
            // the rate.
            float hz = pitch == 0 ? 0.0f : static_cast<float>(rate) / static_cast<float>(pitch_table[pitch] + 1);
            EXPECT_FLOAT_EQ(t.pitch_hz, hz);
            EXPECT_EQ(t.first_sample, i * FRAME_SAMPLES);
        }
        EXPECT_EQ(sound.frames.back().kind, FrameKind::Stop);
        EXPECT_EQ(sound.frames.back().energy, 0);
        // A repeat keeps the k targets of the frame before it.
        for (int k = 1; k <= 10; k++) EXPECT_EQ(sound.frames[3].k_target[k], sound.frames[2].k_target[k]);
        // Frame 1 is unvoiced, so k1 to k4 come from the tables while k5 to k10 are forced to 0.
        EXPECT_EQ(sound.frames[1].k_target[1], k1_table[20]);
        EXPECT_EQ(sound.frames[1].k_target[5], 0);
    }
}

TEST(ChainSound, SamplesAreThoseOfTheRenderPathAndTheSynthStateIsGivenBack) {
    // Without unvoiced frames, whose noise is seeded per frame here.
    std::vector<LpcFrame> frames = mixed_frames();
    // Once voiced, the frame uses k5 to k10 as well, so all ten indices are given.
    frames[1] = make_frame(7, 0, 12, {20, 12, 7, 8, 1, 2, 3, 4, 5, 6});
    // A repeat right after the silent frame 6, which cleared the k targets: this frame repeats
    // zeros, not the filter of frame 5.
    frames[7] = make_frame(14, 1, 9);
    open_frames(frames);
    // render_chain is given no volume, while analyse_chain takes one as an argument; both must be
    // 3 for the bytes to match.
    volume_level = 3;
    std::vector<uint8_t> rendered;
    render_chain(rendered, ChipId::tms5220);

    // Marker values, planted after render_chain so that it cannot disturb them. They survive only
    // if the analysis leaves the playback globals as it found them.
    synth_params.new_energy = 77;
    lattice_state.x[3] = 1234;
    ChainSound sound;
    analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, 3, sound, ChipId::tms5220);
    EXPECT_EQ(sound.samples, rendered);
    EXPECT_EQ(synth_params.new_energy, 77);
    EXPECT_EQ(lattice_state.x[3], 1234);
    EXPECT_EQ(volume_level, 3);
    // volume_level is global and outlives the test, so it is not left at 3.
    volume_level = 2;
}

TEST(ChainSound, AnAnalysisOnAWorkerBesidePlaybackGivesWhatEachGivesAlone) {
    // Unvoiced frames included: the analysis and playback each draw their noise from a
    // voice of their own.
    std::vector<LpcFrame> frames;
    // 320 frames, about 64000 samples, give the two threads work long enough to overlap.
    for (int i = 0; i < 40; i++)
        for (const LpcFrame& f : mixed_frames()) frames.push_back(f);
    open_frames(frames);
    // The worker reads this copy, so it does not depend on chain_buffer while the main thread
    // plays from it.
    const std::vector<uint8_t> bytes(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
    ChainAnalysis alone;
    analyse_chain(bytes.data(), static_cast<int>(bytes.size()), 8000, ANALYSIS_VOLUME, alone.sound, ChipId::tms5220);
    analyse_derived(alone);
    std::vector<uint8_t> played_alone;
    render_chain(played_alone, ChipId::tms5220);

    // Thread timing varies from run to run; several rounds give a clash over shared state more
    // chances to show.
    for (int round = 0; round < 3; round++) {
        ChainAnalysis beside;
        std::thread worker([&] {
            analyse_chain(bytes.data(), static_cast<int>(bytes.size()), 8000, ANALYSIS_VOLUME, beside.sound, ChipId::tms5220);
            analyse_derived(beside);
        });
        std::vector<uint8_t> played;
        render_chain(played, ChipId::tms5220);
        // The worker writes into `beside` by reference, so it must have finished before any of the
        // comparisons read it.
        worker.join();
        EXPECT_EQ(played, played_alone);
        EXPECT_EQ(beside.sound.samples, alone.sound.samples);
        EXPECT_EQ(beside.spectrogram.cells, alone.spectrogram.cells);
        ASSERT_EQ(beside.sound.frames.size(), alone.sound.frames.size());
        for (size_t i = 0; i < alone.sound.frames.size(); i++)
            EXPECT_EQ(beside.sound.frames[i].clipped_samples, alone.sound.frames[i].clipped_samples) << i;
    }
}

TEST(ChainSound, ChainWithoutStopCodeEndsAtTheHostsFillBytes) {
    // One voiced frame cut after 6 bytes: the rest reads as 1-bits, then a stop frame.
    open_frames({make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5})});
    ChainSound sound;
    // The frame takes 50 bits (4 energy, 1 repeat, 6 pitch, 39 for the k indices) and 6 bytes hold
    // 48, so the last two bits of k10 are cut. Its index 5, binary 101, then reads as 111, which
    // is 7. The next four 1-bits are energy 15, the stop code.
    analyse_chain(chain_buffer.bytes, 6, 8000, ANALYSIS_VOLUME, sound, ChipId::tms5220);
    ASSERT_EQ(sound.frames.size(), 2u);
    EXPECT_EQ(sound.frames[0].kind, FrameKind::Voiced);
    EXPECT_EQ(sound.frames[0].k_target[10], k10_table[7]);  // the missing bits are 1s
    EXPECT_EQ(sound.frames[1].kind, FrameKind::Stop);

    // With no bytes at all the first energy already reads as 15. `sound` still holds two frames
    // from the call above, so the size of 1 also shows that old results are replaced.
    analyse_chain(chain_buffer.bytes, 0, 8000, ANALYSIS_VOLUME, sound, ChipId::tms5220);
    ASSERT_EQ(sound.frames.size(), 1u);
    EXPECT_EQ(sound.frames[0].kind, FrameKind::Stop);
}

TEST(ChainSound, ClippedSamplesAreCountedPerFrame) {
    // Loud, sharply resonant frames clip; a quiet one in between does not.
    LpcFrame loud = make_frame(14, 0, 20, {0, 31, 0, 15, 0, 15, 0, 7, 0, 7});
    LpcFrame quiet = flat_voiced(1, 20);
    open_frames({quiet, quiet, loud, loud, quiet, quiet, quiet, quiet});
    // Volume 0 would tell nothing: every sample would be 128, which is also where the limit would
    // lie.
    for (int volume : {1, 4}) {
        ChainSound sound;
        analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, volume, sound, ChipId::tms5220);
        // CLIP_LEVEL * volume / 2048 is 30 * volume, so the limits are 158 and 98 at volume 1, 248
        // and 8 at volume 4.
        int high = clip_sample_high(volume);
        EXPECT_EQ(high, 128 + 30 * volume);
        int clipped_frames = 0;
        for (const FrameTrack& t : sound.frames) {
            int at_limit = 0;
            for (int i = 0; i < FRAME_SAMPLES; i++) {
                int s = sound.samples[static_cast<size_t>(t.first_sample + i)];
                // The division truncates toward zero, so an output of 61439 at volume 1 gives 157,
                // one short of the limit. Counting bytes at the limits therefore counts exactly
                // the clipped samples.
                at_limit += s >= high || s <= 256 - high;
            }
            EXPECT_EQ(t.clipped_samples, at_limit);
            clipped_frames += t.clipped_samples > 0;
        }
        // Frame 2 still moves from the quiet targets to the loud ones; frame 3 has the loud ones
        // from its first sample.
        EXPECT_GT(sound.frames[3].clipped_samples, 0);
        EXPECT_EQ(sound.frames[0].clipped_samples, 0);
        EXPECT_EQ(sound.frames[1].clipped_samples, 0);
        // Frame 4 starts from the loud targets and the filter memory rings on, so some quiet
        // frames after the loud pair may clip too.
        EXPECT_LE(clipped_frames, 5);
    }
}

TEST(ChainSound, AnalysisFromTheChainBeforeAnEditEqualsAFreshOne) {
    std::vector<LpcFrame> frames;
    // The silence test comes first: frame 38 meets both conditions and is silent.
    for (int i = 0; i < 90; i++)
        frames.push_back(i % 11 == 5 ? make_frame(0, 0, 0)
                         : i % 7 == 3 ? make_frame(6, 0, 0, {i % 32, 10, 5, 5})
                                      : flat_voiced(5 + i % 6, 10 + i % 40));
    open_frames(frames);
    ChainSound before;
    analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, ANALYSIS_VOLUME, before, ChipId::tms5220);
    struct Edit {
        int frame;
        LpcFrame to;
        int insert;  // +1 inserts `to` before `frame`, -1 removes `frame`, 0 replaces it
    };
    // The edits add up, each applying to the chain the one before it left. Index 89 is the last
    // frame before the stop.
    const Edit edits[] = {
        {40, flat_voiced(13, 50), 0}, {3, make_frame(9, 0, 0, {1, 2, 3, 4}), 0}, {89, make_frame(0, 0, 0), 0},
        {0, flat_voiced(2, 5), 0},    {50, flat_voiced(7, 7), +1},              {20, LpcFrame{}, -1},
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.frame);
        if (e.insert > 0) {
            frames.insert(frames.begin() + e.frame, e.to);
        } else if (e.insert < 0) {
            frames.erase(frames.begin() + e.frame);
        } else {
            frames[static_cast<size_t>(e.frame)] = e.to;
        }
        open_frames(frames);
        ChainSound fresh, updated;
        analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, ANALYSIS_VOLUME, fresh, ChipId::tms5220);
        // Only this call is given the earlier result, so a wrongly reused frame shows as a
        // difference from `fresh`.
        analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, ANALYSIS_VOLUME, updated, ChipId::tms5220,
                      &before);
        EXPECT_TRUE(updated.samples == fresh.samples);
        ASSERT_EQ(updated.frames.size(), fresh.frames.size());
        for (size_t i = 0; i < fresh.frames.size(); i++) {
            EXPECT_EQ(updated.frames[i].clipped_samples, fresh.frames[i].clipped_samples) << i;
            EXPECT_EQ(updated.frames[i].first_sample, fresh.frames[i].first_sample) << i;
            // The samples are rounded to 8 bits and can hide a small drift in the filter; the
            // state stored for each frame start cannot.
            EXPECT_EQ(updated.starts[i].lattice.x[1], fresh.starts[i].lattice.x[1]) << i;
        }
        // The edit shows: the frame's own samples changed.
        if (e.insert >= 0) {
            auto at = before.samples.begin() + e.frame * FRAME_SAMPLES;
            // Two frames are compared because an edit may first be heard in the next one. Frame 3
            // goes from voiced to unvoiced both before and after its edit, so interpolation is
            // inhibited and it plays the targets of frame 2 either way. For the last frame, the
            // stop frame supplies the second 200 samples.
            EXPECT_FALSE(std::equal(at, at + FRAME_SAMPLES, fresh.samples.begin() + e.frame * FRAME_SAMPLES) &&
                         std::equal(at + FRAME_SAMPLES, at + 2 * FRAME_SAMPLES,
                                    fresh.samples.begin() + (e.frame + 1) * FRAME_SAMPLES));
        }
        before = fresh;
    }
}

TEST(ChainAnalysis, UpdateAfterAnEditEqualsAFreshAnalysis) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < 120; i++)
        frames.push_back(i % 9 == 4 ? make_frame(6, 0, 0, {i % 32, 10, 5, 5}) : flat_voiced(5 + i % 6, 10 + i % 40));
    open_frames(frames);
    // Carried through all the edits, so an error left by one update can still surface after a
    // later one.
    ChainAnalysis a;
    analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, ANALYSIS_VOLUME, a.sound, ChipId::tms5220);
    analyse_derived(a);

    struct Edit {
        int frame;
        LpcFrame to;
        bool remove;
    };
    const Edit edits[] = {
        {60, make_frame(12, 0, 5, {1, 2, 3, 4, 5, 6, 7, 1, 2, 3}), false},  // same length
        {10, make_frame(0, 0, 0), false},                                    // shorter bits
        {119, flat_voiced(14, 63), false},                                   // the last frame
        {30, LpcFrame{}, true},                                              // one frame fewer
    };
    for (const Edit& e : edits) {
        SCOPED_TRACE(e.frame);
        if (e.remove) {
            frames.erase(frames.begin() + e.frame);
        } else {
            frames[static_cast<size_t>(e.frame)] = e.to;
        }
        open_frames(frames);
        // Must be copied before analyse_chain overwrites a.sound; update_derived needs the old
        // samples to find what changed.
        std::vector<uint8_t> old = a.sound.samples;
        analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, 8000, ANALYSIS_VOLUME, a.sound, ChipId::tms5220);
        int64_t first = update_derived(a, old);
        // A frame cannot affect samples before its own start, so an edit of frame 60 changes
        // nothing below sample 12000.
        EXPECT_GE(first, static_cast<int64_t>(e.frame) * FRAME_SAMPLES);

        ChainAnalysis fresh;
        // Both sides share the same samples, so any difference below comes from update_derived and
        // not from the synthesis.
        fresh.sound = a.sound;
        analyse_derived(fresh);
        EXPECT_EQ(a.spectrogram.columns, fresh.spectrogram.columns);
        EXPECT_TRUE(a.spectrogram.cells == fresh.spectrogram.cells);
        EXPECT_TRUE(a.wave.levels == fresh.wave.levels);
        EXPECT_TRUE(a.spectrum.levels == fresh.spectrum.levels);
    }
}

}  // namespace
