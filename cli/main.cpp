// brantholm-cli: the chain core without a window.
#include <CLI/CLI.hpp>

#include "cli/chain_commands.h"
#include "cli/encode_command.h"
#include "cli/play_command.h"
#include "cli/plot_command.h"
#include "cli/render_command.h"

int main(int argc, char** argv) {
    CLI::App app{"brantholm-cli: inspect, normalize and audition TMS5220 LPC chains"};
    app.require_subcommand(1);

    std::string file, out;
    CLI::App* list = app.add_subcommand("list", "Print the editor's frame list lines for a chain");
    list->add_option("FILE", file, "Chain file, or - for standard input")->required();

    CLI::App* normalize = app.add_subcommand(
        "normalize", "Write the chain as the editor saves it after an edit (parsed, re-encoded)");
    normalize->add_option("FILE", file, "Chain file, or - for standard input")->required();
    normalize->add_option("OUT", out, "Output file, or - for standard output")->required();

    CLI::App* info = app.add_subcommand("info", "Print the length, frame counts, durations and stop code");
    info->add_option("FILE", file, "Chain file, or - for standard input")->required();

    int rate = 8000, volume = 2;
    CLI::App* render = app.add_subcommand("render", "Write the sound of a chain as an 8-bit unsigned mono WAV");
    render->add_option("FILE", file, "Chain file, or - for standard input")->required();
    render->add_option("OUT", out, "WAV file to write")->required();
    render->add_option("--rate", rate, "Samples per second")->check(CLI::IsMember({8000, 10000}));
    render->add_option("--volume", volume, "Volume step")->check(CLI::Range(0, 4));

    bool loop = false;
    CLI::App* play = app.add_subcommand("play", "Play a chain on the default sound device");
    play->add_option("FILE", file, "Chain file, or - for standard input")->required();
    play->add_option("--rate", rate, "Samples per second")->check(CLI::IsMember({8000, 10000}));
    play->add_option("--volume", volume, "Volume step")->check(CLI::Range(0, 4));
    play->add_flag("--loop", loop, "Play again and again until Ctrl-C");

    EncoderOptions encoding;
    bool no_repeat = false;
    CLI::App* encode = app.add_subcommand("encode", "Turn a recording (WAV, AIFF, FLAC, ...) into an LPC chain");
    encode->add_option("IN", file, "Recording, any rate and channels")->required();
    encode->add_option("OUT", out, "Chain file to write, or - for standard output")->required();
    encode->add_option("--pitch-offset", encoding.pitch_offset, "Pitch index steps added to voiced frames");
    encode->add_option("--pitch-override", encoding.pitch_override, "Every voiced frame takes this pitch index")
        ->check(CLI::Range(1, 63));
    encode->add_option("--gain", encoding.gain, "Energy index steps added to speaking frames")
        ->check(CLI::Range(-14, 14));
    encode->add_option("--unvoiced-threshold", encoding.unvoiced_threshold,
                       "Periodicity below which a frame is unvoiced (default 0.4)")
        ->check(CLI::Range(0.0, 1.0));
    encode->add_flag("--no-repeat", no_repeat, "Never use repeated frames");
    encode->add_flag("--trim", encoding.trim, "Drop leading and trailing silence");

    std::function<int()> plot = add_plot_command(app);
    CLI11_PARSE(app, argc, argv);

    if (int status = plot(); status >= 0) return status;
    if (list->parsed()) return cli_list(file);
    if (normalize->parsed()) return cli_normalize(file, out);
    if (info->parsed()) return cli_info(file);
    if (render->parsed()) return cli_render(file, out, rate, volume);
    if (play->parsed()) return cli_play(file, rate, volume, loop);
    if (encode->parsed()) {
        encoding.repeat = !no_repeat;
        return cli_encode(file, out, encoding);
    }
    return 1;
}
