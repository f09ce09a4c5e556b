// SPDX-License-Identifier: GPL-3.0-or-later
// The one bit reader and writer: the chip's layout over any bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "chain/bit_io.h"
#include "chain/chain_codec.h"
#include "chain/frame_table.h"
#include "tests/support/lpc_frames.h"

namespace {

bool same(const LpcFrame& a, const LpcFrame& b) {
    if (a.energy != b.energy || a.repeat != b.repeat || a.pitch != b.pitch) return false;
    for (int i = 1; i <= 10; i++)
        if (a.k[i] != b.k[i]) return false;
    return true;
}

}  // namespace

TEST(BitIo, FramesWrittenReadBackWithTheFieldsTheyCarryOnEveryChip) {
    // Silence, unvoiced, voiced, repeat (its k not written) and the widest fields.
    const std::vector<LpcFrame> frames = {
        make_frame(0, 0, 0),
        make_frame(7, 0, 0, {20, 12, 7, 8}),
        make_frame(9, 0, 31, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}),
        make_frame(10, 1, 30, {1, 2, 3, 4}),
        make_frame(14, 0, 1, {31, 31, 15, 15, 15, 15, 15, 7, 7, 7}),
    };
    for (ChipId chip : CHIP_ORDER) {
        SCOPED_TRACE(chip_name(chip));
        std::vector<uint8_t> bytes(64, 0xAA);
        BitWriter w(bytes.data(), static_cast<int64_t>(bytes.size()));
        int64_t bits = 0;
        for (const LpcFrame& f : frames) {
            w.write_frame(f, chip);
            bits += frame_bit_length(f, chip);
            EXPECT_EQ(w.bits(), bits);
        }
        w.write(CHAIN_ENDING, CHAIN_ENDING_BITS);
        bits += CHAIN_ENDING_BITS;
        // A byte is stored once the bit after it came; the rest is left as it was.
        ASSERT_EQ(w.stored(), (bits - 1) / 8);
        EXPECT_EQ(bytes[static_cast<size_t>(w.stored())], 0xAA);

        BitReader r(bytes.data(), w.stored());
        for (const LpcFrame& f : frames) {
            LpcFrame expected = f;
            if (expected.repeat == 1)
                for (int& k : expected.k) k = 0;
            EXPECT_TRUE(same(r.read_frame(chip), expected));
        }
        EXPECT_EQ(r.read_frame(chip).energy, STOP_ENERGY);
        // Past the last stored byte every bit reads as 1.
        EXPECT_EQ(r.read(16), 0xFFFF);
    }
}

TEST(BitIo, TheDocumentsParseAndEncodingGoThroughTheSameLayout) {
    const std::vector<LpcFrame> frames = {
        make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}),
        make_frame(0, 0, 0),
        make_frame(7, 0, 0, {20, 12, 7, 8}),
        make_frame(10, 1, 38),
    };
    std::strcpy(chain_path, "test.lpc");
    set_rows(frames);
    chain_encode_all(ChipId::tms5220);
    std::vector<uint8_t> bytes(256, 0);
    BitWriter w(bytes.data(), 256);
    for (const LpcFrame& f : frames) w.write_frame(f, ChipId::tms5220);
    w.write(CHAIN_ENDING, CHAIN_ENDING_BITS);
    ASSERT_EQ(chain_buffer.chain_length, w.stored());
    EXPECT_EQ(0, std::memcmp(chain_buffer.bytes, bytes.data(), static_cast<size_t>(w.stored())));
    chain_parse_all(ChipId::tms5220);
    ASSERT_EQ(frame_table.frame_count, 4);
    // The parse leaves the cursor after the stop code's energy field.
    BitReader r(bytes.data(), w.stored());
    for (size_t i = 0; i < frames.size(); i++) r.read_frame(ChipId::tms5220);
    r.read(4);
    EXPECT_EQ(chain_bits_read(), r.bit());
    chain_path[0] = '\0';
}
