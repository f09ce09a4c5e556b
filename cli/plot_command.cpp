// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/plot_command.h"

#include <CLI/CLI.hpp>
#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "analysis/chain_analysis.h"
#include "recording/recording.h"
#include "chain/chain_format.h"
#include "cli/atomic_output.h"
#include "cli/chain_input.h"
#include "cli/chip_option.h"
#include "cli/cli_io.h"
#include "cli/model_option.h"
#include "desktop/sound_view_paint.h"

namespace {

struct PlotOptions {
    std::string out, compare;
    int width = 1200, height = 500, rate = 8000;
    PlaybackModel model = PlaybackModel::brantholm;
};

// The sound of another model in place of the synthesizer's: its samples at full volume, as
// many as the view's frames hold (silence after the model's end), and its clip and wrap
// marks on the same frames.
void use_model_sound(ChainSound& sound, PlaybackModel model, ChipId chip) {
    ModelRender r = model_render({model, chip, ANALYSIS_VOLUME}, chain_buffer.bytes, chain_buffer.chain_length);
    r.samples.resize(sound.samples.size(), 128);
    sound.samples = std::move(r.samples);
    for (size_t j = 0; j < sound.frames.size(); j++) {
        const FrameMarks m = j < r.frames.size() ? r.frames[j] : FrameMarks{};
        sound.frames[j].clipped_samples = m.clipped + m.wrapped;
    }
}

// The PNG is made in memory and written whole, or not at all.
bool write_png(const QImage& image, const std::string& out) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) {
        cli_error(out + ": the image could not be made");
        return false;
    }
    return cli_write_file(out, std::string(bytes.constData(), static_cast<size_t>(bytes.size())));
}

int run_plot(const PlotOptions& o, const ChainInput& input, ChipId chip) {
    if (!model_chip_valid(o.model, chip)) return 1;
    if (!cli_load_chain(input)) return 1;
    CompareAnalysis compare;
    if (!o.compare.empty()) {
        std::string reason;
        // Only a regular file, never a FIFO waited on, and no longer than a chain can last.
        if (!read_recording(o.compare, compare.recording, reason)) {
            cli_error(o.compare + ": " + reason);
            return 1;
        }
        compare.name = QString::fromLocal8Bit(o.compare.c_str()).section('/', -1);
        analyse_compare(compare);
    }
    ChainAnalysis a;
    analyse_chain(chain_buffer.bytes, chain_buffer.chain_length, o.rate, ANALYSIS_VOLUME, a.sound, chip);
    if (o.model != PlaybackModel::brantholm) use_model_sound(a.sound, o.model, chip);
    analyse_derived(a);

    // Drawing needs the application object, with no window system behind it. Qt's own
    // notes on its set-up (no runtime folder, ...) are no part of the command's messages.
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) cli_error(text.toLocal8Bit().toStdString());
    });
    static int argc = 1;
    static char name[] = "brantholm-cli";
    static char* argv[] = {name, nullptr};
    std::unique_ptr<QGuiApplication> app;
    if (QGuiApplication::instance() == nullptr) app = std::make_unique<QGuiApplication>(argc, argv);

    QImage image(o.width, o.height, QImage::Format_RGB32);
    QRect area(0, 0, o.width, o.height);
    SoundViewState view = fit_all(area, a, !o.compare.empty(), false);
    {
        QPainter painter(&image);
        paint_sound_view(painter, area, a, o.compare.empty() ? nullptr : &compare, view);
    }
    return write_png(image, o.out) ? 0 : 1;
}

}  // namespace

std::function<int()> add_plot_command(CLI::App& app, ChainInput& input, ChipId& chip) {
    auto options = std::make_shared<PlotOptions>();
    CLI::App* plot = app.add_subcommand(
        "plot", "Draw the chain's waveform, spectrogram, energy and pitch as a PNG image");
    add_chain_input(plot, input);
    plot->add_option("OUT", options->out, "PNG file to write, or - for standard output")->required();
    plot->add_option("--width", options->width, "Image width in pixels (default 1200)")->check(CLI::Range(200, 8000));
    plot->add_option("--height", options->height, "Image height in pixels (default 500)")->check(CLI::Range(120, 4000));
    plot->add_option("--rate", options->rate, "Samples per second of the time axis")->check(CLI::IsMember({8000, 10000}));
    plot->add_option("--compare", options->compare, "Recording (WAV, FLAC, ...) drawn above, on its own time axis");
    add_chip_option(plot, &chip);
    add_model_option(plot, &options->model, "Player whose sound is drawn");
    return [plot, options, &input, &chip] { return plot->parsed() ? run_plot(*options, input, chip) : -1; };
}
