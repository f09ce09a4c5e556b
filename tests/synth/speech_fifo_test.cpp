// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "synth/coefficient_tables.h"
#include "tests/synth/synth_test_util.h"

namespace {

// Energy 9, pitch 40, k = 12 25 7 8 9 10 11 3 4 5, then the ending.
const std::vector<uint8_t> VOICED = {0xa9, 0x30, 0xd3, 0x23, 0xab, 0x9d, 0xfe};
// Slot 0 is padding, so an index equals its coefficient number: VOICED_K[1] is k1's code 12 and
// VOICED_K[10] is k10's code 5.
const int VOICED_K[11] = {0, 12, 25, 7, 8, 9, 10, 11, 3, 4, 5};

// Decoded targets hold table values, not the codes in the stream, so energy code 9 has to arrive
// as energy_table[9] and each k through its own row of k_tables.
void expect_voiced_targets() {
    EXPECT_EQ(synth_params.new_energy, energy_table[9]);
    EXPECT_EQ(synth_params.new_pitch, pitch_table[40]);
    for (int i = 1; i <= 10; i++) EXPECT_EQ(synth_params.new_k[i], k_tables[i][VOICED_K[i]]) << i;
}

}  // namespace

TEST(SpeechFifo, VoicedFrameAfterResetHasZeroPreviousTargets) {
    reset_all();
    fifo_put(VOICED);
    decode_frame(ChipId::tms5220);
    EXPECT_EQ(synth_params.prev_energy, 0);
    EXPECT_EQ(synth_params.prev_pitch, 0);
    for (int i = 0; i <= 10; i++) EXPECT_EQ(synth_params.prev_k[i], 0);
    expect_voiced_targets();
    // The 12-bit ending follows: a stop frame.
    decode_frame(ChipId::tms5220);
    EXPECT_EQ(synth_params.new_energy, END_ENERGY);
    EXPECT_EQ(synth_params.new_pitch, 0);
    for (int i = 0; i <= 10; i++) EXPECT_EQ(synth_params.new_k[i], 0);
    // The second decode moved the voiced frame's targets into the previous slots before it put its
    // own in their place.
    EXPECT_EQ(synth_params.prev_energy, energy_table[9]);
}

TEST(SpeechFifo, RepeatKeepsKAndUnvoicedClearsK5ToK10) {
    std::strcpy(chain_path, "t");
    encode_chain({make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}), make_frame(5, 1, 30),
                  make_frame(7, 0, 0, {1, 2, 3, 4}), make_frame(0, 0, 0)});
    reset_all();
    // The pointer pair selects vector's range constructor, so exactly chain_length encoded bytes
    // enter the ring. They go in after reset_all, which resets that ring.
    fifo_put({chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length});
    decode_frame(ChipId::tms5220);
    decode_frame(ChipId::tms5220);  // repeated: own energy and pitch, the voiced frame's k
    EXPECT_EQ(synth_params.new_energy, energy_table[5]);
    EXPECT_EQ(synth_params.new_pitch, pitch_table[30]);
    for (int i = 1; i <= 10; i++) EXPECT_EQ(synth_params.new_k[i], k_tables[i][VOICED_K[i]]) << i;
    decode_frame(ChipId::tms5220);  // unvoiced
    EXPECT_EQ(synth_params.new_pitch, 0);
    for (int i = 1; i <= 4; i++) EXPECT_EQ(synth_params.new_k[i], k_tables[i][i]) << i;
    for (int i = 5; i <= 10; i++) EXPECT_EQ(synth_params.new_k[i], 0) << i;
    decode_frame(ChipId::tms5220);  // silence clears every k
    EXPECT_EQ(synth_params.new_energy, 0);
    for (int i = 0; i <= 10; i++) EXPECT_EQ(synth_params.new_k[i], 0) << i;
}

TEST(SpeechFifo, AFrameSplitAcrossTheWrapLosesNoBits) {
    reset_all();
    // Equal indices mean an empty ring. Starting three slots before its end puts the first three
    // bytes of VOICED there and the other four in slots 0 to 3, which leaves write_index at 4.
    speech_fifo.write_index = speech_fifo.read_index = FIFO_SIZE - 3;
    fifo_put(VOICED);
    EXPECT_EQ(speech_fifo.write_index, 4);
    EXPECT_EQ(fifo_unread(), 7);
    decode_frame(ChipId::tms5220);
    expect_voiced_targets();
    EXPECT_EQ(speech_fifo.read_index, 4);
}

// 0xfe comes back as -2, so a caller that needs the raw byte has to mask the result: -2 & 0xff is
// 0xfe again.
TEST(SpeechFifo, ReadByteSignExtends) {
    reset_all();
    fifo_put({0xfe, 0x01});
    EXPECT_EQ(fifo_read_byte(), -2);
    EXPECT_EQ(fifo_read_byte(), 1);
}
