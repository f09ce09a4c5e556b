// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "chain/chain_file_io.h"
#include "synth/chip_convert.h"
#include "synth/synth_voice.h"
#include "synth/chip_tables.h"
#include "tests/support/real_chains.h"
#include "tests/synth/synth_test_util.h"

namespace fs = std::filesystem;

namespace {

enum class Kind { Silence, Stop, Repeated, Unvoiced, Voiced };

// The order of the tests matters. Energy 0 and 15 settle the kind before the other fields are
// looked at, and a repeat counts as Repeated whether its pitch is voiced or not.
Kind kind_of(const LpcFrame& f) {
    if (f.energy == 0) return Kind::Silence;
    if (f.energy == 15) return Kind::Stop;
    if (f.repeat != 0) return Kind::Repeated;
    return f.pitch == 0 ? Kind::Unvoiced : Kind::Voiced;
}

// Reads the shared frame table, not the chain bytes, so the table must already hold the chain in
// question, through chain_parse_all or a conversion. The frames are copies and outlast the next
// parse.
std::vector<LpcFrame> parsed_frames() {
    std::vector<LpcFrame> out;
    for (int i = 0; i < frame_table.frame_count; i++) {
        LpcFrame f;
        frame_read_row(frame_table.rows[i].text, f);
        out.push_back(f);
    }
    return out;
}

}  // namespace

TEST(ChipConvert, NearestValueInTheOtherChipsTables) {
    const ChipTables& t5100 = chip_tables(ChipId::tms5100);
    // tms5220 -> tms5100: the periods 16 and 160 lie outside 42..154 and go to its ends;
    // k1 index 23 (0) goes to the nearest of tms5100's k1 (-21, index 17); energy 1 (3)
    // to index 2, the first 3.
    LpcFrame f = convert_frame(make_frame(1, 0, 1, {23, 0, 0, 0, 0, 0, 0, 0, 0, 0}), ChipId::tms5220,
                               ChipId::tms5100);
    // Index 1 also stands for 3 on the tms5220, but on the tms5100 it is silent, so keeping the
    // index would have muted the frame.
    EXPECT_EQ(f.energy, 2);
    EXPECT_EQ(t5100.energy[2], 3);
    EXPECT_EQ(f.pitch, 1);
    EXPECT_EQ(f.k[1], 17);
    EXPECT_EQ(t5100.k[1][17], -21);
    EXPECT_EQ(convert_frame(make_frame(9, 1, 63), ChipId::tms5220, ChipId::tms5100).pitch, 31);
    // tms5100 energy 1 is silent (0), yet the frame stays a speaking one.
    EXPECT_EQ(convert_frame(make_frame(1, 1, 5), ChipId::tms5100, ChipId::tms5220).energy, 1);
    // tms5200 -> tms5220, the shared period 35 (index 20) stays.
    EXPECT_EQ(convert_frame(make_frame(9, 1, 20), ChipId::tms5200, ChipId::tms5220).pitch, 20);
    // Fields a frame does not carry stay 0.
    LpcFrame unvoiced = convert_frame(make_frame(9, 0, 0, {5, 6, 7, 8}), ChipId::tms5220, ChipId::cd2802);
    // An unvoiced frame carries k1 to k4 only.
    for (int i = 5; i <= 10; i++) EXPECT_EQ(unvoiced.k[i], 0);
}

TEST(ChipConvert, ToTheSameChipChangesNothingAndKindsAlwaysStay) {
    VoiceNoise random = VoiceNoise::seeded(3);  // a reproducible source of indices
    for (int trial = 0; trial < 400; trial++) {
        // `from` changes on every trial and `to` once per CHIP_COUNT trials, so CHIP_COUNT squared
        // trials in a row go through every pair of chips, each chip with itself included.
        ChipId from = CHIP_ORDER[trial % CHIP_COUNT];
        ChipId to = CHIP_ORDER[(trial / CHIP_COUNT) % CHIP_COUNT];
        LpcFrame f = make_frame(random.next_additive() % 16, random.next_additive() % 2, random.next_additive() % (chip_layout(from).pitch_max + 1));
        // Silent and stop frames carry nothing but their energy. Their random repeat and pitch are
        // cleared here, so that the frame is in the form a conversion should hand back unchanged.
        if (f.energy == 0 || f.energy == 15) f = make_frame(f.energy, 0, 0);
        // Voiced frames get ten k and unvoiced ones four; the + 1 lets the top index of each table
        // be drawn too.
        if (kind_of(f) == Kind::Unvoiced || kind_of(f) == Kind::Voiced)
            for (int i = 1; i <= (f.pitch ? 10 : 4); i++) f.k[i] = random.next_additive() % (K_MAX[i] + 1);
        LpcFrame same = convert_frame(f, from, from);
        // Comparing the whole struct also catches a stray value in a field that this kind of frame
        // does not carry.
        EXPECT_EQ(std::memcmp(&same, &f, sizeof f), 0) << trial;
        LpcFrame g = convert_frame(f, from, to);
        // A speaking frame must not land on energy index 0 or 15, which would make it silent or
        // end the chain early.
        EXPECT_EQ(kind_of(g), kind_of(f)) << trial;
        EXPECT_LE(g.pitch, chip_layout(to).pitch_max);
        for (int i = 1; i <= 10; i++) EXPECT_LE(g.k[i], K_MAX[i]);
    }
}

TEST(ChipConvert, ChainKeepsFrameCountAndKindsAndReadsCleanlyAsTheNewChip) {
    // Covers silence, a voiced frame, an unvoiced one, and repeats both with and without pitch.
    encode_chain({make_frame(0, 0, 0), make_frame(9, 0, 40, {12, 25, 7, 8, 9, 10, 11, 3, 4, 5}),
                  make_frame(5, 1, 63), make_frame(7, 0, 0, {1, 2, 3, 4}), make_frame(14, 1, 0)});
    chain_parse_all(ChipId::tms5220);
    auto before = parsed_frames();
    for (ChipId to : {ChipId::tms5100, ChipId::cd2801, ChipId::tms5200}) {
        SCOPED_TRACE(chip_name(to));
        // The conversions rewrite the shared chain buffer, so every round starts by encoding the
        // original frames again.
        encode_chain(before);
        ASSERT_EQ(chain_convert_chip(ChipId::tms5220, to), 0);
        // Pitch width differs between chips, 5 or 6 bits, so a chain still in the old layout would
        // drift out of step when scanned as `to`.
        EXPECT_TRUE(chain_scan_end(to).clean);
        // Parsing again makes `after` come from the converted bytes and not from rows left in the
        // table.
        chain_parse_all(to);
        auto after = parsed_frames();
        ASSERT_EQ(after.size(), before.size());
        for (size_t i = 0; i < after.size(); i++) EXPECT_EQ(kind_of(after[i]), kind_of(before[i])) << i;
        // And back: the frames are the nearest ones again, of the same kinds.
        ASSERT_EQ(chain_convert_chip(to, ChipId::tms5220), 0);
        EXPECT_TRUE(chain_scan_end(ChipId::tms5220).clean);
        // No parse here: this checks the rows that the conversion itself leaves in the table.
        auto back = parsed_frames();
        ASSERT_EQ(back.size(), before.size());
        for (size_t i = 0; i < back.size(); i++) EXPECT_EQ(kind_of(back[i]), kind_of(before[i])) << i;
    }
}

TEST(ChipConvert, AChainThatWouldNotFitIsLeftAsItWas) {
    // Full of voiced 5-bit-pitch frames: one bit more each does not fit in 65,536 bytes.
    std::strcpy(chain_path, "t");
    // A voiced frame takes 4 + 1 + 5 + 39 = 49 bits here and 50 on the tms5220. The division
    // leaves fewer than 49 bits spare, while some 10,700 frames would each need one more.
    std::vector<LpcFrame> frames(CHAIN_FRAME_BITS_MAX / 49, make_frame(9, 0, 9, {1, 2, 3, 4, 5, 6, 7, 1, 2, 3}));
    set_rows(frames);
    ASSERT_EQ(chain_encode_all(ChipId::tms5110a), 0);
    std::vector<uint8_t> bytes(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length);
    int over = chain_convert_chip(ChipId::tms5110a, ChipId::tms5220);
    // A positive result reports the chain that does not fit; 0 is success.
    EXPECT_GT(over, 0);
    EXPECT_EQ(std::vector<uint8_t>(chain_buffer.bytes, chain_buffer.bytes + chain_buffer.chain_length), bytes);
    EXPECT_EQ(frame_table.frame_count, static_cast<int>(frames.size()));
    // The rows must survive along with the bytes: the pitch is still the tms5110a's index 9, not a
    // converted one.
    EXPECT_EQ(row_read_field(frame_table.rows[0].text, COL_PITCH), 9);
}

TEST(ChipConvert, RealTms5200ChainsMoveToEveryChipAndBack) {
    std::vector<fs::path> chains;
    if (!real_chain_files(chains)) GTEST_SKIP() << "no real chains here";
    int files = 0;
    for (const fs::path& path : chains) {
        // The increment comes before the skip, so `files` counts every chain found, and the check
        // at the end can compare it with 360.
        if (files++ % 6 != 0) continue;  // 60 of the 360
        int count = 0;
        ASSERT_TRUE(real_chain_read(path, count)) << path;
        // real_chain_read leaves chain_length alone, so it has to be set before the chain is
        // parsed.
        chain_buffer.chain_length = count;
        std::strcpy(chain_path, "t");
        std::vector<uint8_t> original(chain_buffer.bytes, chain_buffer.bytes + count);
        chain_parse_all(ChipId::tms5200);
        auto before = parsed_frames();
        for (ChipId to : CHIP_ORDER) {
            // Both conversions below overwrite the buffer, so bytes and length are restored for
            // each target chip.
            std::memcpy(chain_buffer.bytes, original.data(), original.size());
            chain_buffer.chain_length = count;
            ASSERT_EQ(chain_convert_chip(ChipId::tms5200, to), 0);
            ASSERT_EQ(chain_convert_chip(to, ChipId::tms5200), 0);
            auto back = parsed_frames();
            ASSERT_EQ(back.size(), before.size()) << path << " " << chip_name(to);
            for (size_t i = 0; i < back.size(); i++)
                ASSERT_EQ(kind_of(back[i]), kind_of(before[i])) << path << " " << chip_name(to);
            // Exact equality holds only for the chip itself. Elsewhere values are rounded: the
            // tms5200's longest period, 212, becomes the tms5100's 154 and cannot be recovered on
            // the way back, so only the kinds are compared.
            if (to == ChipId::tms5200) {
                // To its own chip a chain keeps every frame; its bytes become the normalised ones.
                for (size_t i = 0; i < back.size(); i++)
                    ASSERT_EQ(std::memcmp(&back[i], &before[i], sizeof back[i]), 0) << path;
            }
        }
    }
    EXPECT_EQ(files, 360);
}
