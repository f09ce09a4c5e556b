// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <vector>

#include "synth/chain_render.h"
#include "synth/selection_playback.h"
#include "tests/synth/synth_test_util.h"

namespace {

// A sink with `room` free slots that come back only when the test says so.
struct SmallSink {
    // The state is static because the sink's callbacks take no object. It therefore outlives a
    // test: reset() empties only played, while room and queued_calls keep their values until a
    // test sets them.
    static inline std::vector<uint8_t> played;
    static inline int room = 0;
    static inline int queued_calls = 0;
    static void reset() {
        play_status = 0;
        fifo_reset();
        synth_reset();
        played.clear();
    }
    static bool has_room() { return room > 0; }
    static bool submit() {
        room--;
        size_t at = played.size();
        // Grow first and take the pointer afterwards, since resize may move the buffer.
        played.resize(at + FRAME_SAMPLES);
        synth_frame(played.data() + at);
        return true;
    }
    static void speech_queued() { queued_calls++; }
};
const FrameSink small_sink = {SmallSink::reset, SmallSink::has_room, SmallSink::submit, SmallSink::speech_queued};

std::vector<LpcFrame> phrase() {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < 30; i++)
        frames.push_back(i % 7 == 3 ? make_frame(8, 1, 20 + i)
                                    : make_frame(4 + i % 10, 0, 10 + i, {i % 32, 31 - i % 32, i % 16, 5, 6, 7, 8, 1, 2, 3}));
    // Frame 12 would otherwise be voiced. Silencing it makes frame 13, which is also played alone
    // below, start from zero energy, where interpolation is inhibited.
    frames[12] = make_frame(0, 0, 0);
    return frames;
}

TEST(SelectionPlayback, SoundsAsTheSameFramesOfAWholePlayback) {
    reset_all();
    encode_chain(phrase());  // voiced and repeated frames only: no noise
    std::vector<uint8_t> whole;
    render_chain(whole, ChipId::tms5220);
    // Thirty frames plus the stop frame. Its buffer is index 30, which no selection below
    // includes.
    ASSERT_EQ(whole.size(), 31u * FRAME_SAMPLES);

    struct Case {
        int first, last, from, to;  // asked, then played
    };
    // Out-of-range ends are clamped to the chain's frames: 20..99 plays 20..29, and -4..2 plays
    // 0..2.
    for (Case c : {Case{0, 29, 0, 29}, Case{5, 9, 5, 9}, Case{13, 13, 13, 13}, Case{20, 99, 20, 29},
                   Case{-4, 2, 0, 2}}) {
        SCOPED_TRACE(c.first);
        SmallSink::room = 1000;
        SmallSink::queued_calls = 0;
        playback_set_sink(&small_sink);
        play_frames(c.first, c.last, ChipId::tms5220);
        EXPECT_EQ(selection_frames_pending(), 0);
        EXPECT_EQ(SmallSink::queued_calls, 1);
        // The slice comes from a playback of the whole chain, so a selection must begin with the
        // filter memory and previous targets that the earlier frames leave, not with a cleared
        // synthesizer. For 5..9 it covers samples 1000 to 1999.
        std::vector<uint8_t> expected(whole.begin() + c.from * FRAME_SAMPLES, whole.begin() + (c.to + 1) * FRAME_SAMPLES);
        EXPECT_TRUE(SmallSink::played == expected);
    }
    playback_set_sink(nullptr);
}

TEST(SelectionPlayback, WaitsForRoomAndGoesOnAtTheTick) {
    reset_all();
    encode_chain(phrase());
    std::vector<uint8_t> whole;
    render_chain(whole, ChipId::tms5220);
    SmallSink::room = 3;
    SmallSink::queued_calls = 0;
    playback_set_sink(&small_sink);
    play_frames(4, 14, ChipId::tms5220);
    EXPECT_EQ(SmallSink::played.size(), 3u * FRAME_SAMPLES);
    // Frames 4..14 are eleven; three filled the sink, so eight wait.
    EXPECT_EQ(selection_frames_pending(), 8);
    EXPECT_EQ(SmallSink::queued_calls, 0);
    selection_playback_poll();  // still no room
    EXPECT_EQ(selection_frames_pending(), 8);
    SmallSink::room = 100;
    selection_playback_poll();
    EXPECT_EQ(selection_frames_pending(), 0);
    // speech_queued is due once, when the last frame has gone in, not at each pause for room.
    EXPECT_EQ(SmallSink::queued_calls, 1);
    std::vector<uint8_t> expected(whole.begin() + 4 * FRAME_SAMPLES, whole.begin() + 15 * FRAME_SAMPLES);
    EXPECT_TRUE(SmallSink::played == expected);
    playback_set_sink(nullptr);
}

TEST(SelectionPlayback, ChainWithoutFramesPlaysItsStopFrameAndNoChainNothing) {
    reset_all();
    encode_chain({});
    SmallSink::room = 10;
    playback_set_sink(&small_sink);
    play_frames(0, 5, ChipId::tms5220);
    // With no frames to select, the stop frame still gives one buffer.
    EXPECT_EQ(SmallSink::played.size(), 1u * FRAME_SAMPLES);
    chain_path[0] = '\0';
    // Emptied by hand so that the check does not depend on the sink being reset when no chain is
    // open.
    SmallSink::played.clear();
    play_frames(0, 5, ChipId::tms5220);
    EXPECT_TRUE(SmallSink::played.empty());
    playback_set_sink(nullptr);
}

}  // namespace
