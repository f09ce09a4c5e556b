// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli plot: the picture is read back and its pixels checked where the chain
// (and the recording compared with it) change.
#include <gtest/gtest.h>

#include <QImage>
#include <sndfile.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include "chain/chain_codec.h"
#include "desktop/sound_view_paint.h"
#include "synth/frame_synth.h"
#include "tests/support/lpc_frames.h"
#include "tests/support/small_disk.h"
#include "tests/support/temp_dir.h"

namespace {

class Plot : public ::testing::Test {
  protected:
    TempDir temp;

    std::string at(const std::string& name) const { return (temp.path / name).string(); }

    // The frames as a chain file, encoded as the editor writes it.
    void write_chain(const std::string& name, const std::vector<LpcFrame>& frames) {
        std::strcpy(chain_path, "plot.lpc");
        set_rows(frames);
        chain_encode_all(ChipId::tms5220);
        std::ofstream(at(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(chain_buffer.bytes), chain_buffer.chain_length);
    }

    int run(const std::string& args) {
        std::string cmd = "cd '" + temp.path.string() + "' && '" BRANTHOLM_CLI "' " + args + " 2>stderr.txt";
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

LpcFrame voiced() { return make_frame(10, 0, 20, {23, 9, 8, 6, 7, 6, 6, 3, 3, 3}); }
LpcFrame silence() { return make_frame(0, 0, 0); }

int brightness(QRgb c) { return qRed(c) + qGreen(c) + qBlue(c); }
// The waveform's light blue, not the orange of the energy curve drawn over it.
int wave_brightness(QRgb c) { return qBlue(c) > qRed(c) + 40 ? brightness(c) : 0; }

// Columns of `rows` with a pixel far brighter than the dark end of the colour map (and
// than the faint frame grid drawn over it).
std::vector<bool> lit_columns(const QImage& image, const QRect& rows, int (*measure)(QRgb)) {
    std::vector<bool> lit;
    for (int x = rows.left(); x <= rows.right(); x++) {
        int most = 0;
        for (int y = rows.top(); y <= rows.bottom(); y++) most = std::max(most, measure(image.pixel(x, y)));
        lit.push_back(most > 300);
    }
    return lit;
}

// First and last lit column, as image x.
std::pair<int, int> lit_span(const QImage& image, const QRect& row, int (*measure)(QRgb) = brightness) {
    std::vector<bool> lit = lit_columns(image, row, measure);
    int first = -1, last = -1;
    for (size_t i = 0; i < lit.size(); i++)
        if (lit[i]) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
        }
    return {first < 0 ? -1 : row.left() + first, last < 0 ? -1 : row.left() + last};
}

TEST_F(Plot, WritesAPictureOfTheAskedSizeWhoseColumnsChangeWithTheChain) {
    std::vector<LpcFrame> frames(20, silence());
    frames.insert(frames.end(), 20, voiced());
    frames.insert(frames.end(), 20, silence());
    write_chain("c.lpc", frames);
    struct Case {
        int width, height, rate;
    };
    for (Case c : {Case{640, 320, 8000}, Case{1000, 500, 10000}}) {
        SCOPED_TRACE(c.width);
        std::string args = "plot c.lpc out.png --width " + std::to_string(c.width) + " --height " +
                           std::to_string(c.height) + " --rate " + std::to_string(c.rate);
        ASSERT_EQ(run(args), 0);
        QImage image(QString::fromStdString(at("out.png")));
        ASSERT_FALSE(image.isNull());
        EXPECT_EQ(image.width(), c.width);
        EXPECT_EQ(image.height(), c.height);

        SoundViewLayout l = sound_view_layout(QRect(0, 0, c.width, c.height), false, false);
        const double px_per_frame = l.plot.width() / 61.0;  // 60 frames and the stop frame
        auto frame_x = [&](double f) { return l.plot.left() + f * px_per_frame; };
        // The first voiced frame after silence is held silent (its previous energy is 0) and
        // the last one fades over the silence frame after it: the sound spans frames 21..41.
        // The spectrogram lights there, give or take half its window...
        // (Between 600 and 3000 Hz, clear of the pitch curve.)
        auto hz_y = [&](double hz) { return l.spectrum.bottom() - static_cast<int>(l.spectrum.height() * hz / (c.rate / 2.0)); };
        QRect band(l.spectrum.left(), hz_y(3000), l.spectrum.width(), hz_y(600) - hz_y(3000));
        auto [first, last] = lit_span(image, band);
        EXPECT_NEAR(first, frame_x(21), px_per_frame);
        EXPECT_NEAR(last, frame_x(41), px_per_frame);
        // ... the waveform leaves its centre line there, and the kinds band shows the table's
        // frames 21..40 (numbered from 1) in another colour.
        QRect wave_peaks(l.wave.left(), l.wave.top(), l.wave.width(), l.wave.height() / 2 - 3);
        auto [wfirst, wlast] = lit_span(image, wave_peaks, wave_brightness);
        EXPECT_NEAR(wfirst, frame_x(21), px_per_frame / 2);
        EXPECT_NEAR(wlast, frame_x(41), px_per_frame / 2);
        int ky = l.kinds.center().y();
        QRgb silent = image.pixel(static_cast<int>(frame_x(10)), ky);
        QRgb speaking = image.pixel(static_cast<int>(frame_x(30)), ky);
        EXPECT_NE(silent, speaking);
        EXPECT_EQ(image.pixel(static_cast<int>(frame_x(50)), ky), silent);
    }
}

TEST_F(Plot, ReadsEveryChainFormatTheOtherCommandsRead) {
    std::vector<LpcFrame> frames(10, silence());
    frames.insert(frames.end(), 30, voiced());
    write_chain("c.lpc", frames);
    ASSERT_EQ(run("plot c.lpc raw.png --width 400 --height 200"), 0);
    QImage raw(QString::fromStdString(at("raw.png")));
    for (const char* name : {"c.hex", "c.c", "c.py"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(run(std::string("convert c.lpc ") + name), 0);
        ASSERT_EQ(run(std::string("plot ") + name + " out.png --width 400 --height 200"), 0);
        EXPECT_TRUE(QImage(QString::fromStdString(at("out.png"))) == raw);
    }
    // Another chip reads the same bytes otherwise: another picture.
    ASSERT_EQ(run("plot c.lpc chip.png --width 400 --height 200 --chip tms5100"), 0);
    EXPECT_FALSE(QImage(QString::fromStdString(at("chip.png"))) == raw);
}

TEST_F(Plot, CompareRowUsesTheRecordingsOwnTimeAxis) {
    // 2 s of chain; a 16 kHz recording with a 1 kHz tone from 0.5 s to 1.0 s.
    write_chain("c.lpc", std::vector<LpcFrame>(79, voiced()));
    SF_INFO info{};
    info.samplerate = 16000;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(at("rec.wav").c_str(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> tone(32000, 0.0f);
    for (int i = 8000; i < 16000; i++) tone[static_cast<size_t>(i)] = 0.5f * std::sin(2 * M_PI * 1000.0 * i / 16000.0);
    sf_write_float(f, tone.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(f);

    ASSERT_EQ(run("plot c.lpc out.png --width 900 --height 500 --compare rec.wav"), 0);
    QImage image(QString::fromStdString(at("out.png")));
    ASSERT_EQ(image.width(), 900);
    SoundViewLayout l = sound_view_layout(QRect(0, 0, 900, 500), true, false);
    ASSERT_FALSE(l.compare.isEmpty());
    const double px_per_second = l.plot.width() / 2.0;  // 80 frames of 25 ms
    int y = l.compare.bottom() - static_cast<int>(l.compare.height() * 1000.0 / 4000.0);
    auto [first, last] = lit_span(image, QRect(l.compare.left(), y - 2, l.compare.width(), 5));
    EXPECT_NEAR(first, l.plot.left() + 0.5 * px_per_second, 0.03 * px_per_second);
    EXPECT_NEAR(last, l.plot.left() + 1.0 * px_per_second, 0.03 * px_per_second);

    EXPECT_NE(run("plot c.lpc out.png --compare missing.wav"), 0);
    EXPECT_NE(run("plot missing.lpc out.png"), 0);
    EXPECT_NE(run("plot c.lpc out.png --rate 9000"), 0);
}

}  // namespace

TEST_F(Plot, AFailedWriteLeavesTheOldPictureAndSaysSoOnce) {
    SmallDisk disk(64);
    if (!disk.ready) GTEST_SKIP() << "cannot mount a small file system here";
    std::vector<LpcFrame> frames(40, voiced());
    write_chain("c.lpc", frames);
    const std::string old = (disk.path / "out.png").string();
    std::ofstream(old) << "old";
    {
        std::ofstream filler(disk.path / "filler", std::ios::binary);
        std::string block(4096, 'x');
        while (filler.write(block.data(), static_cast<std::streamsize>(block.size())) &&
               std::filesystem::space(disk.path).available > 0) {
        }
    }
    EXPECT_EQ(run("plot c.lpc '" + old + "' --width 1200 --height 500"), 1);
    EXPECT_EQ(slurp(temp.path / "stderr.txt"), "brantholm-cli: " + old + ": No space left on device\n");
    EXPECT_EQ(slurp(old), "old");
    int files = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(disk.path)) files++;
    EXPECT_EQ(files, 2);  // the filler and the old picture
}

TEST_F(Plot, ARecordingThatIsAFifoIsRefusedNotWaitedOn) {
    write_chain("c.lpc", std::vector<LpcFrame>(10, voiced()));
    ASSERT_EQ(::mkfifo(at("rec.wav").c_str(), 0666), 0);  // no writer ever opens it
    // `timeout` ends a command that waits, with status 124.
    std::string cmd = "cd '" + temp.path.string() + "' && timeout 30 '" BRANTHOLM_CLI
                      "' plot c.lpc out.png --compare rec.wav 2>stderr.txt";
    int status = std::system(cmd.c_str());
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    EXPECT_EQ(slurp(temp.path / "stderr.txt"), "brantholm-cli: rec.wav: Not a regular file\n");
    EXPECT_FALSE(std::filesystem::exists(at("out.png")));
}
