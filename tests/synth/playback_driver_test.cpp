// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>

#include "synth/chain_render.h"
#include "synth/coefficient_tables.h"
#include "tests/synth/synth_test_util.h"

namespace {

// A sink that records, for each frame, how far the host had fed the chain, and that can
// be given a limited number of slots.
struct Recorder {
    std::vector<int> fed_at;
    std::vector<uint8_t> samples;
    int capacity = 1 << 30;
    int queued = 0;
    int queued_calls = 0;
};
Recorder rec;

const FrameSink recorder_sink = {
    [] {
        play_status = 0;
        fifo_reset();
        synth_reset();
        rec.queued = 0;
    },
    [] { return rec.queued < rec.capacity; },
    [] {
        rec.fed_at.push_back(chain_cursor.chain_pos);
        size_t at = rec.samples.size();
        rec.samples.resize(at + FRAME_SAMPLES);
        synth_frame(rec.samples.data() + at);
        rec.queued++;
        return true;
    },
    [] { rec.queued_calls++; },
};

void start_recording(int capacity = 1 << 30) {
    rec = Recorder{};
    rec.capacity = capacity;
    playback_set_sink(&recorder_sink);
    volume_level = 2;
}

// The conversation as the chip and host hold it, one nesting level per eight bytes and
// raw FIFO indices compared; right for chains that do not wrap the ring.
namespace nested {
void host_request();
void chip_write(int byte) {
    SpeechFifo& f = speech_fifo;
    f.ring[f.write_index] = static_cast<uint8_t>(byte);
    f.write_index = (f.write_index + 1) % FIFO_SIZE;
    if (f.write_index < 24 || f.write_index % 8 != 0) return;
    do {
        decode_frame(ChipId::tms5220);
        recorder_sink.submit();
        if (speech_ended()) return;
    } while (f.write_index - 8 >= f.read_index);
    play_status = 1;
    host_request();
}
void host_request() {
    for (int i = 0; i < 8; i++) {
        int byte = 0xFF;
        if (chain_cursor.chain_pos < chain_buffer.chain_length) byte = chain_buffer.bytes[chain_cursor.chain_pos++];
        chip_write(byte);
    }
}
void play() {
    chain_cursor.chain_pos = 0;
    recorder_sink.reset();
    for (int i = 0; i < 3; i++) host_request();
}
}  // namespace nested

std::vector<LpcFrame> random_frames(std::mt19937& rng, int n) {
    std::vector<LpcFrame> frames;
    for (int i = 0; i < n; i++) {
        int kind = static_cast<int>(rng() % 4);
        int energy = 1 + static_cast<int>(rng() % 14);
        std::vector<int> k;
        for (int j = 1; j <= 10; j++) k.push_back(static_cast<int>(rng() % (K_MAX[j] + 1)));
        frames.push_back(kind == 0   ? make_frame(0, 0, 0)
                         : kind == 1 ? make_frame(energy, 1, static_cast<int>(rng() % 64))
                         : kind == 2 ? make_frame(energy, 0, 0, k)
                                     : make_frame(energy, 0, 1 + static_cast<int>(rng() % 63), k));
    }
    return frames;
}

LpcFrame voiced(int i) { return make_frame(1 + i % 14, 0, 1 + i % 63, {i % 32, 31 - i % 32, 7, 8, 9, 10, 11, 3, 4, 5}); }

}  // namespace

TEST(PlaybackDriver, NFramesQueueNPlusOneBuffersInTheNestedOrder) {
    std::mt19937 rng(42);
    for (int trial = 0; trial < 40; trial++) {
        int n = static_cast<int>(rng() % 400);
        encode_chain(random_frames(rng, n));
        ASSERT_LT(chain_buffer.chain_length, 3900);
        start_recording();
        playback_voice.noise = VoiceNoise::seeded(PLAYBACK_NOISE_SEED);  // as a pass seeds it
        nested::play();
        Recorder expected = rec;

        start_recording();
        play_chain(ChipId::tms5220);
        EXPECT_EQ(static_cast<int>(rec.fed_at.size()), n + 1);
        EXPECT_EQ(rec.fed_at, expected.fed_at) << "trial " << trial;
        EXPECT_EQ(rec.samples, expected.samples) << "trial " << trial;
        EXPECT_EQ(rec.queued_calls, 1);
        // The host stops feeding at most sixteen bytes past the stop code.
        EXPECT_LE(chain_cursor.chain_pos, chain_buffer.chain_length);
        EXPECT_GT(chain_cursor.chain_pos, 0);
    }
}

TEST(PlaybackDriver, StopOnlyAndEmptyChainsQueueOneBuffer) {
    encode_chain({});
    start_recording();
    play_chain(ChipId::tms5220);
    EXPECT_EQ(rec.fed_at.size(), 1u);
    EXPECT_EQ(synth_params.new_energy, END_ENERGY);

    // chain_length 0: the host sends only 0xFF bytes and never moves.
    chain_buffer.chain_length = 0;
    start_recording();
    play_chain(ChipId::tms5220);
    EXPECT_EQ(rec.fed_at.size(), 1u);
    EXPECT_EQ(chain_cursor.chain_pos, 0);

    // No chain open: nothing at all.
    chain_path[0] = '\0';
    start_recording();
    play_chain(ChipId::tms5220);
    EXPECT_TRUE(rec.fed_at.empty());
}

TEST(PlaybackDriver, AChainWithoutStopCodeIsCompletedByOneBits) {
    // Three voiced frames, their bytes cut just after the third frame's first bits.
    encode_chain({voiced(0), voiced(1), voiced(2)});
    chain_buffer.chain_length = 13;  // 104 bits: the third frame (bits 100..149) is cut
    start_recording();
    play_chain(ChipId::tms5220);
    EXPECT_EQ(rec.fed_at.size(), 4u);
    EXPECT_EQ(chain_cursor.chain_pos, 13);
}

TEST(PlaybackDriver, LongChainsArePlayedToTheirEnd) {
    // 10,485 voiced frames: 65,536 bytes, the FIFO ring wraps sixteen times.
    std::vector<LpcFrame> frames;
    for (int i = 0; i < CHAIN_FRAME_BITS_MAX / 50; i++) frames.push_back(voiced(i));
    encode_chain(frames);
    ASSERT_EQ(chain_buffer.chain_length, 65532);
    start_recording();
    play_chain(ChipId::tms5220);
    EXPECT_EQ(rec.fed_at.size(), frames.size() + 1);
    EXPECT_EQ(chain_cursor.chain_pos, chain_buffer.chain_length);
}

TEST(PlaybackDriver, ASinkWithoutRoomIsResumedByThePoll) {
    std::mt19937 rng(7);
    encode_chain(random_frames(rng, 300));
    start_recording();
    play_chain(ChipId::tms5220);
    Recorder whole = rec;

    start_recording(50);
    play_chain(ChipId::tms5220);
    EXPECT_EQ(rec.fed_at.size(), 50u);
    EXPECT_TRUE(playback_waiting());
    EXPECT_EQ(rec.queued_calls, 0);
    // The device hands buffers back; each tick goes on feeding.
    for (int tick = 0; tick < 100 && playback_waiting(); tick++) {
        rec.queued -= 7;
        if (rec.queued < 0) rec.queued = 0;
        playback_poll();
    }
    EXPECT_FALSE(playback_waiting());
    EXPECT_EQ(rec.fed_at, whole.fed_at);
    EXPECT_EQ(rec.samples, whole.samples);
    EXPECT_EQ(rec.queued_calls, 1);
}

TEST(PlaybackDriver, PollClearsARequestAndRewindsWhenAllIsPlayed) {
    encode_chain({voiced(0), voiced(1), voiced(2), voiced(3), voiced(4), voiced(5)});
    start_recording();
    play_chain(ChipId::tms5220);
    EXPECT_EQ(play_status, 1);
    playback_poll();
    EXPECT_EQ(play_status, 0);
    EXPECT_GT(chain_cursor.chain_pos, 0);
    play_status = 2;  // as the wave callback sets it
    playback_poll();
    EXPECT_EQ(chain_cursor.chain_pos, 0);
    EXPECT_EQ(play_status, 0);
}

TEST(ChainRender, RendersThroughTheDriverWithTheSameSamples) {
    std::mt19937 rng(11);
    encode_chain(random_frames(rng, 120));
    start_recording();
    play_chain(ChipId::tms5220);
    std::vector<uint8_t> samples;
    render_chain(samples, ChipId::tms5220);
    EXPECT_EQ(samples, rec.samples);
    EXPECT_EQ(playback_sink(), &recorder_sink);
}
