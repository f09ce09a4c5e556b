// SPDX-License-Identifier: GPL-3.0-or-later
// Which pitch width a chain was made for, read from the whole chain.
#include "formats/chip_guess.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "chain/bit_io.h"
#include "formats/frame_stream.h"

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The frames of a 6-bit chain written again with 5-bit pitch (every index halved).
std::vector<uint8_t> as_five_bit(const std::vector<uint8_t>& six) {
    std::vector<LpcFrame> frames;
    BitReader reader(six.data(), static_cast<int64_t>(six.size()));
    for (;;) {
        LpcFrame f = reader.read_frame(ChipId::tms5220);
        if (f.energy == STOP_ENERGY) break;
        f.pitch /= 2;
        if (f.energy != 0 && f.pitch == 0 && f.k[5] == 0) f.pitch = 0;
        frames.push_back(f);
    }
    return chain_frames_write(frames, nullptr, ChipId::tms5100);
}

}  // namespace

// Every TI-99 word opened while TMS5100 is chosen is read as 6-bit pitch, those that end
// cleanly in both widths too; the same words made 5-bit are read as TMS5100 whatever is chosen.
TEST(ChipGuess, TheWholeChainDecidesEvenWhenBothWidthsEndCleanly) {
    const fs::path words = fs::path(BRANTHOLM_REALDATA) / "ti99";
    if (std::string(BRANTHOLM_REALDATA).empty() || !fs::is_directory(words)) GTEST_SKIP() << "no real data";
    int both = 0, seen = 0, five_both = 0;
    for (const auto& entry : fs::directory_iterator(words)) {
        if (entry.path().extension() != ".lpc") continue;
        const std::vector<uint8_t> six = read_file(entry.path());
        if (!chain_ends_cleanly(six, ChipId::tms5220)) continue;
        seen++;
        SCOPED_TRACE(entry.path().filename().string());
        const ChipGuess from_five = chain_chip_guess(six, ChipId::tms5100);
        EXPECT_EQ(from_five.chip, ChipId::tms5220);
        both += from_five.both_clean;
        EXPECT_EQ(chain_chip_guess(six, ChipId::tms5220).chip, ChipId::tms5220);
        const std::vector<uint8_t> five = as_five_bit(six);
        if (!chain_ends_cleanly(five, ChipId::tms5100)) continue;
        EXPECT_EQ(chain_chip_guess(five, ChipId::tms5100).chip, ChipId::tms5100);
        const ChipGuess from_six = chain_chip_guess(five, ChipId::tms5220);
        EXPECT_EQ(from_six.chip, ChipId::tms5100);
        five_both += from_six.both_clean;
    }
    EXPECT_GT(five_both, 20);
    EXPECT_GT(seen, 300);
    EXPECT_GE(both, 16);  // TEXAS_INSTRUMENTS among them
    const std::vector<uint8_t> ti = read_file(words / "spt_TEXAS_INSTRUMENTS.lpc");
    EXPECT_TRUE(chain_ends_cleanly(ti, ChipId::tms5100));
    EXPECT_EQ(chain_chip_guess(ti, ChipId::tms5100).chip, ChipId::tms5220);
}

// Too few voiced steps to judge: the chip stays; nothing read cleanly: the chip stays.
TEST(ChipGuess, WithoutEnoughToJudgeTheChipStays) {
    const std::vector<uint8_t> silence = chain_frames_write({LpcFrame{}, LpcFrame{}}, nullptr, ChipId::tms5220);
    EXPECT_EQ(chain_chip_guess(silence, ChipId::tms5100).chip, ChipId::tms5100);
    EXPECT_EQ(chain_chip_guess({}, ChipId::tms5100).chip, ChipId::tms5100);
    EXPECT_EQ(pitch_roughness(silence, ChipId::tms5220), -1);
}
