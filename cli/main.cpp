// SPDX-License-Identifier: GPL-3.0-or-later
// brantholm-cli: the chain core without a window.
#include <CLI/CLI.hpp>

#include <exception>
#include <new>

#include "cli/chain_commands.h"
#include "cli/check_command.h"
#include "cli/chain_input.h"
#include "cli/chip_option.h"
#include "cli/cli_io.h"
#include "cli/number_check.h"
#include "cli/encode_command.h"
#include "cli/format_commands.h"
#include "cli/model_option.h"
#include "cli/play_command.h"
#include "cli/plot_command.h"
#include "cli/render_command.h"
#include "cli/rom_command.h"
#include "cli/transform_command.h"
#include "cli/say_command.h"
#include "cli/target_option.h"

namespace {

// Declares the sub-commands and their options, parses the command line and hands over to the
// command that was given. The options write straight into local variables, and many sub-commands
// share the same ones for input, output, chip, rate and volume. After the parse the chip is
// settled first, then copied into the input, and only then is a command run. A command's return
// value becomes the exit status, and main turns an exception that escapes into a message and
// status 1.
int run(int argc, char** argv) {
    CLI::App app{"brantholm-cli: inspect, normalize and audition TMS5220 LPC chains", "brantholm-cli"};
    app.set_version_flag("--version", "brantholm-cli " BRANTHOLM_VERSION);
    // Exactly one sub-command per run, which is why several of them can bind their options to the
    // same variables without getting in each other's way.
    app.require_subcommand(1);

    std::string file, out;
    ChainInput input;
    // The starting values have to be in place before the options are added: add_chip_option and
    // add_model_option read them at that moment to name the default in the help text.
    ChipId chip = ChipId::tms5220;
    PlaybackModel model = PlaybackModel::brantholm;
    CLI::App* list = app.add_subcommand("list", "Print the editor's frame list lines for a chain");
    add_chain_input(list, input);
    add_chip_option(list, &chip);

    CLI::App* normalize = app.add_subcommand(
        "normalize", "Write the chain as the editor saves it after an edit (parsed, re-encoded)");
    add_chain_input(normalize, input);
    normalize->add_option("OUT", out, "Output file, or - for standard output")->required();
    add_chip_option(normalize, &chip);

    CLI::App* info = app.add_subcommand("info", "Print the length, frame counts, durations and stop code");
    add_chain_input(info, input);
    add_chip_option(info, &chip);
    // Kept because the model's value alone cannot tell whether --model was given: brantholm is
    // both the default and a possible choice.
    CLI::Option* info_model = add_model_option(info, &model, "Also say which frames clip or wrap on this player");

    // Shared by render and play, so both start from the same defaults.
    int rate = 8000, volume = 2;
    CLI::App* render = app.add_subcommand("render", "Write the sound of a chain as an 8-bit unsigned mono WAV");
    add_chain_input(render, input);
    render->add_option("OUT", out, "WAV file to write")->required();
    render->add_option("--rate", rate, "Samples per second")->check(CLI::IsMember({8000, 10000}));
    render->add_option("--volume", volume, "Volume step")->check(CLI::Range(0, 4));
    add_chip_option(render, &chip);
    add_model_option(render, &model);

    bool loop = false;
    CLI::App* play = app.add_subcommand("play", "Play a chain on the default sound device");
    add_chain_input(play, input);
    play->add_option("--rate", rate, "Samples per second")->check(CLI::IsMember({8000, 10000}));
    play->add_option("--volume", volume, "Volume step")->check(CLI::Range(0, 4));
    play->add_flag("--loop", loop, "Play again and again until Ctrl-C");
    add_chip_option(play, &chip);
    add_model_option(play, &model);

    EncoderOptions encoding(ChipId::tms5220);  // --chip sets it
    bool no_repeat = false;
    CLI::App* encode = app.add_subcommand("encode", "Turn a recording (WAV, AIFF, FLAC, ...) into an LPC chain");
    encode->add_option("IN", file, "Recording, any rate and channels")->required();
    encode->add_option("OUT", out, "Chain file to write, or - for standard output")->required();
    encode->add_option("--pitch-offset", encoding.pitch_offset, "Pitch index steps added to voiced frames");
    // The range starts at 1 because pitch 0 marks an unvoiced frame, which an override for voiced
    // frames must not produce.
    encode->add_option("--pitch-override", encoding.pitch_override, "Every voiced frame takes this pitch index")
        ->check(CLI::Range(1, 63));
    encode->add_option("--gain", encoding.gain, "Energy index steps added to speaking frames")
        ->check(CLI::Range(-14, 14));
    // Uses finite_range since this is a real number, for which "nan" has to be refused as well.
    encode->add_option("--unvoiced-threshold", encoding.unvoiced_threshold,
                       "Periodicity below which a frame is unvoiced (default 0.4)")
        ->check(finite_range(0.0, 1.0));
    encode->add_flag("--no-repeat", no_repeat, "Never use repeated frames");
    encode->add_flag("--trim", encoding.trim, "Drop leading and trailing silence");
    add_chip_option(encode, &encoding.chip, "--chip", "Chip whose tables and frame layout the chain is made for");
    add_target_options(encode, &encoding);

    add_say_command(app);
    add_voices_command(app);

    CLI::App* words = app.add_subcommand("words", "List the chains of a file: name, bytes, frames, seconds at 8000 Hz");
    add_chain_input(words, input);
    add_chip_option(words, &chip);

    ChainOutput output;
    bool all = false;
    CLI::App* convert = app.add_subcommand("convert", "Write a chain, or every chain of a vocabulary, in another format");
    add_chain_input(convert, input, "Input in any format, or - for standard input");
    add_chain_output(convert, output, "Output file (format from --to or its extension), folder with --all, or -");
    // --all and --word contradict each other. The exclusion looks --word up by its name, so
    // add_chain_input has to have registered it on this sub-command beforehand.
    convert->add_flag("--all", all, "Every chain: one file holding them all (C, Arduino, Python), else one file per chain in the folder OUT")
        ->excludes("--word");
    add_chip_option(convert, &chip);
    // tms5220 is only a placeholder here. It may also be asked for by name, so the option's count,
    // not this value, decides whether a conversion was requested.
    ChipId to_chip = ChipId::tms5220;
    // The description replaces the one add_chip_option builds, which would name tms5220 as the
    // default, whereas leaving out --to-chip means no change of chip.
    CLI::Option* to_chip_option =
        add_chip_option(convert, &to_chip, "--to-chip")
            ->description("Chip to move the chains to: every frame re-quantized to its tables (nearest energy, "
                          "period and coefficient) and written in its layout (default: no change)");

    add_transform_command(app);
    add_check_command(app);
    add_rom_command(app);

    // The function returned holds references to `input` and `chip`, so it sees the values settled
    // after the parse; both must live until it has been called.
    std::function<int()> plot = add_plot_command(app, input, chip);
    // For --help, --version or a faulty command line this macro prints the text and returns from
    // run with CLI11's status, so what follows sees only a successful parse.
    CLI11_PARSE(app, argc, argv);
    // A speech ROM image's words are read in the chip its product speaks, unless --chip says.
    for (CLI::App* used : {list, normalize, info, render, play, words, convert})
        if (used->parsed() && used->get_option("--chip")->count() == 0) cli_image_chip(input, &chip);
    // Has to follow the loop above, which may still change `chip`. cli_words and cli_convert get
    // no chip argument for their input and read it from here.
    input.chip = chip;

    // -1 means that plot was not the command given; 0 or more is its exit status and ends the run.
    if (int status = plot(); status >= 0) return status;
    if (list->parsed()) return cli_list(input, chip);
    if (normalize->parsed()) return cli_normalize(input, out, chip);
    // Tested before any chain is loaded. For info without --model the model is still brantholm,
    // which goes with every chip, so the test passes.
    if ((info->parsed() || render->parsed() || play->parsed()) && !model_chip_valid(model, chip)) return 1;
    // A null model stands for "no --model given", so that info can tell this from an explicit
    // choice of brantholm.
    if (info->parsed()) return cli_info(input, chip, info_model->count() > 0 ? &model : nullptr);
    if (render->parsed()) return cli_render(input, out, rate, volume, chip, model);
    if (play->parsed()) return cli_play(input, rate, volume, loop, chip, model);
    if (words->parsed()) return cli_words(input);
    if (convert->parsed())
        return cli_convert(input, output, all,
                           to_chip_option->count() > 0 ? std::optional<ChipId>(to_chip) : std::nullopt);
    if (encode->parsed()) {
        // The flag says what to leave out while the encoder's option says what to use, so it is
        // turned round once the parse is over.
        encoding.repeat = !no_repeat;
        // Done after the parse because both the target and the chip must be final, in whichever
        // order they were typed.
        encoding.chip = target_chip(encoding.target, encoding.chip);
        return cli_encode(file, out, encoding);
    }
    return 1;
}

}  // namespace

// Whatever a command runs out of, it ends with one line and status 1.
int main(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so its handler has to come first for this plain
        // message to be used in place of what().
        cli_error("not enough memory");
    } catch (const std::exception& e) {
        cli_error(e.what());
    }
    return 1;
}
