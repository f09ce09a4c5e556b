// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli plot --model: the picture of another player's sound.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <QImage>

#include <sys/wait.h>

#include "tests/support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

int run(const fs::path& dir, const std::string& args) {
    std::string cmd = "cd '" + dir.string() + "' && '" BRANTHOLM_CLI "' " + args + " </dev/null >/dev/null 2>err.txt";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Columns of the clip strip (the top rows' red marks) in the picture.
int red_columns(const QImage& image) {
    int count = 0;
    for (int x = 0; x < image.width(); x++)
        for (int y = 0; y < 12; y++) {
            QColor c = image.pixelColor(x, y);
            if (c.red() > 0xe0 && c.green() < 0x60 && c.blue() < 0x60) {
                count++;
                break;
            }
        }
    return count;
}

}  // namespace

TEST(CliPlotModel, DrawsTheModelsSoundAndItsDamagedFrames) {
    TempDir temp;
    std::ofstream(temp.path / "loud.lpc", std::ios::binary)
        << "\x70\x14\x7d\x95\x5b\x92\xdc\x56\x90\xa2\xaf\x72\x4b\x92\xc3\xca\xff";
    ASSERT_EQ(run(temp.path, "plot loud.lpc synth.png --width 600"), 0);
    ASSERT_EQ(run(temp.path, "plot loud.lpc chip.png --width 600 --model chip"), 0);
    ASSERT_EQ(run(temp.path, "plot loud.lpc talkie.png --width 600 --model talkie"), 0);
    QImage synth((temp.path / "synth.png").c_str()), chip((temp.path / "chip.png").c_str()),
        talkie((temp.path / "talkie.png").c_str());
    ASSERT_FALSE(synth.isNull());
    ASSERT_FALSE(chip.isNull());
    EXPECT_NE(synth, chip);
    EXPECT_NE(chip, talkie);
    // The chip damages frames 2 to 4, the synthesizer 3 and 4: the chip's red strip is wider.
    EXPECT_GT(red_columns(synth), 0);
    EXPECT_GT(red_columns(chip), red_columns(synth));
    EXPECT_GT(red_columns(talkie), 0);
    EXPECT_EQ(run(temp.path, "plot loud.lpc x.png --model talkie --chip tms5100"), 1);
    EXPECT_FALSE(fs::exists(temp.path / "x.png"));
}
