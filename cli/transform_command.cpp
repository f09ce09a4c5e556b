// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/transform_command.h"

#include <charconv>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "chain/chip_variant.h"
#include "chain/frame_table.h"
#include "cli/chain_input.h"
#include "cli/chip_option.h"
#include "cli/number_check.h"
#include "cli/cli_io.h"
#include "cli/model_option.h"
#include "formats/chain_formats.h"
#include "transform/chain_transforms.h"
#include "transform/clip_check.h"
#include "transform/loudest_gain.h"
#include "transform/model_fit.h"

namespace {

// Changes the speed, pitch or loudness of an existing chain and writes the result. run_transform
// checks the request, loads the input as the shared open chain, takes its frames out and passes
// them through the chosen steps in a fixed order: speed, pitch or monotone, gain, loudest, fit.
// The new frames then become the open chain, which is written out. Notes on what was done gather
// in a string and are printed after the write. The exit status is 0, 1 after an error, or 2 when
// --fit leaves frames that still clip or wrap.
struct TransformRequest {
    ChainInput input;
    ChainOutput output;
    std::string frames;
    double speed = 1.0;
    double semitones = 0.0;
    int monotone = 0;
    int gain = 0;
    bool loudest = false;
    bool fit = false;
    PlaybackModel model = PlaybackModel::brantholm;
    bool model_given = false;  // --loudest then measures on the model instead of the synthesizer's clip check
    ChipId chip = ChipId::tms5220;
};

// A frame number: decimal digits only, within int.
bool parse_number(std::string_view text, int* value) {
    // An empty text is half of an input such as "5-" and is refused here.
    if (text.empty()) return false;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), *value);
    // The parse must reach the end of the text, so "12x" fails; a number too large for int fails
    // through the error code.
    return error == std::errc() && end == text.data() + text.size();
}

// "A-B" (frame numbers as the list shows them, 1-based) or "A" into a range.
bool parse_frames(const std::string& text, int frame_count, FrameRange& range, std::string& error) {
    int a = 0, b = 0;
    // The search starts at 1, so a leading minus is not taken for the dash: "-3" is read as one
    // number and refused below because it is less than 1.
    size_t dash = text.find('-', 1);
    bool ok = dash == std::string::npos
                  ? parse_number(text, &a) && (b = a, true)
                  : parse_number(std::string_view(text).substr(0, dash), &a) &&
                        parse_number(std::string_view(text).substr(dash + 1), &b);
    if (!ok) {
        error = "--frames " + text + ": expected A-B, frame numbers as the list shows them";
        return false;
    }
    // Both ends are inclusive and may be equal, so "4" and "4-4" mean the same single frame.
    if (a < 1 || b < a || b > frame_count) {
        error = "--frames " + text + ": the chain has frames 1 to " + std::to_string(frame_count);
        return false;
    }
    // From 1-based to 0-based, both ends still inclusive: "3-5" becomes {2, 4}. The range is set
    // only on success.
    range = {a - 1, b - 1};
    return true;
}

// "frame 12 (voiced, energy 3) still wraps on chip, even with it and the 8 frames before it
// at energy 1", numbered as the list shows them.
std::string fit_left_text(const FrameLeft& left, const std::vector<LpcFrame>& frames, PlaybackModel model) {
    // An index at or past the end of `frames` means the stop frame, which is not in the vector and
    // must not be looked up there.
    const bool stop = left.frame >= static_cast<int>(frames.size());
    const LpcFrame f = stop ? LpcFrame{} : frames[static_cast<size_t>(left.frame)];
    const bool speaks = !stop && f.energy != SILENCE_ENERGY;
    std::string text = "the stop frame";
    if (!stop) {
        // The order of the tests matters: silence comes before repeat, and repeat before the
        // pitch, where 0 marks an unvoiced frame.
        const char* kind = !speaks ? "silence" : f.repeat ? "repeated" : f.pitch == 0 ? "unvoiced" : "voiced";
        text = "frame " + std::to_string(left.frame + 1) + " (" + kind + ", energy " + std::to_string(f.energy) + ")";
    }
    text += std::string(" still ") + (left.marks.wrapped > 0 ? "wraps" : "clips") + " on " + model_name(model);
    // With reach 0 no earlier frames are named. Silence and the stop frame have no energy of their
    // own to lower, so they get no "even at energy 1".
    if (left.reach == 0) return speaks ? text + ", even at energy 1" : text;
    const std::string before =
        left.reach == 1 ? "the frame before it" : "the " + std::to_string(left.reach) + " frames before it";
    return text + ", even with " + (speaks ? "it and " : "") + before + " at energy 1";
}

int run_transform(const TransformRequest& r) {
    // The default values stand for "not given", so --speed 1 by itself also counts as nothing to
    // do.
    if (r.speed == 1.0 && r.semitones == 0.0 && r.monotone == 0 && r.gain == 0 && !r.loudest && !r.fit) {
        cli_error("transform: nothing to do; give --speed, --pitch, --monotone, --gain, --loudest or --fit");
        return 1;
    }
    if (!model_chip_valid(r.model, r.chip)) return 1;
    // --loudest without --model does accept a range; the two modes that judge on a player do not.
    if (!r.frames.empty() && (r.fit || (r.loudest && r.model_given))) {
        cli_error("--frames: --fit and --loudest --model work on the whole chain");
        return 1;
    }
    const ChipId chip = r.chip;
    ChainInput input = r.input;
    input.chip = chip;
    if (!cli_load_chain(input)) return 1;
    chain_parse_all(chip);
    std::vector<LpcFrame> frames = chain_frames();
    if (frames.empty()) {
        cli_error(r.input.file + ": the chain has no frames");
        return 1;
    }
    // The whole chain is the default, which parse_frames replaces when --frames is given.
    FrameRange range = whole_chain(frames);
    std::string error;
    if (!r.frames.empty() && !parse_frames(r.frames, static_cast<int>(frames.size()), range, error)) {
        cli_error(error);
        return 1;
    }
    // The range is passed by address because a change of speed changes the number of frames; the
    // later steps use the range as it stands after this call.
    if (r.speed != 1.0) frames = transform_speed(frames, r.speed, &range, chip);
    if (r.semitones != 0.0) frames = transform_pitch(frames, r.semitones, range, chip);
    // The option accepts 1..63 whatever the chip. The highest index of the chosen chip is known
    // only here.
    if (r.monotone > chip_layout(chip).pitch_max) {
        cli_error("--monotone " + std::to_string(r.monotone) + ": a " + chip_layout(chip).label +
                  " pitch index is 1.." + std::to_string(chip_layout(chip).pitch_max));
        return 1;
    }
    if (r.monotone != 0) frames = transform_monotone(frames, r.monotone, range, chip);
    // What was done, said once the chain is written.
    std::string said;
    char line[160];
    if (r.gain != 0) frames = transform_gain(frames, r.gain, range);
    if (r.loudest) {
        // Empty unless --model was given; the measurement then uses the synthesizer's clip check.
        const std::optional<PlaybackModel> on = r.model_given ? std::optional(r.model) : std::nullopt;
        // Measured on the frames as the speed and pitch steps left them, so the gain found suits
        // what will be written.
        LoudestGain found = loudest_gain_on(frames, range, on, chip);
        if (!found.found) {
            cli_error(r.input.file + (on ? ": the frames clip or wrap on " + std::string(model_name(*on)) +
                                               " even at the lowest energies; nothing written"
                                         : std::string(": the frames clip even at the lowest energies; nothing written")));
            return 1;
        }
        // The steps can be negative when the chain is already too loud, which is why the notes
        // below print the sign.
        frames = transform_gain(frames, found.steps, range);
        if (on)
            std::snprintf(line, sizeof line, "loudest without clipping or wrapping on %s: gain %+d\n", model_name(*on),
                          found.steps);
        else
            std::snprintf(line, sizeof line, "loudest without clipping: gain %+d\n", found.steps);
        said += line;
    }
    // Declared outside the if: without --fit its list stays empty and the last line returns 0.
    ModelFit fit;
    if (r.fit) {
        // Comes last so that it judges the final energies; a gain applied afterwards could make
        // frames clip again.
        fit = frames_fit_model(frames, r.model, chip);
        std::snprintf(line, sizeof line, "frames lowered to play cleanly on %s: %d\n", model_name(r.model), fit.changed);
        said += line;
        for (const FrameLeft& left : fit.left) said += fit_left_text(left, frames, r.model) + "\n";
    }
    // Puts the frames back as the open chain, which the write and the closing count of frames and
    // bytes refer to.
    if (!chain_set_frames(frames, error, chip)) {
        cli_error(r.input.file + ": " + error);
        return 1;
    }
    // The array or chain name: the word picked from the input, "chain" for standard input,
    // otherwise the file's name without its extension.
    std::string name = !r.input.word.empty() ? r.input.word
                       : r.input.file == "-"  ? std::string("chain")
                                              : path_stem(r.input.file);
    if (!cli_write_output_chain(r.output, name, chip)) return 1;
    std::fputs(said.c_str(), stderr);
    std::fprintf(stderr, "%d frames, %d bytes\n", frame_table.frame_count, chain_buffer.chain_length);
    // Status 2 does not mean that nothing was written: the output is in place, and the frames left
    // were listed above.
    return fit.left.empty() ? 0 : 2;
}

}  // namespace

void add_transform_command(CLI::App& app) {
    auto request = std::make_shared<TransformRequest>();
    CLI::App* cmd = app.add_subcommand("transform", "Change the speed, pitch or loudness of a chain");
    add_chain_input(cmd, request->input, "Chain in any format, or - for standard input");
    add_chain_output(cmd, request->output);
    cmd->add_option("--speed", request->speed, "Speed factor 0.5..2, the pitch unchanged")
        ->check(finite_range(SPEED_MIN, SPEED_MAX));
    // The option is kept in a variable so that --monotone can exclude it; both set the pitch of
    // the same voiced frames.
    CLI::Option* pitch = cmd->add_option("--pitch", request->semitones, "Pitch shift of voiced frames, in semitones")
                             ->check(finite_range(-36.0, 36.0));
    // Starts at 1 because 0 is the request's value for "not given".
    cmd->add_option("--monotone", request->monotone, "Every voiced frame takes this pitch index")
        ->check(CLI::Range(1, 63))
        ->excludes(pitch);
    CLI::Option* gain =
        cmd->add_option("--gain", request->gain, "Energy index steps added to speaking frames")
            ->check(CLI::Range(-14, 14));
    cmd->add_flag("--loudest", request->loudest, "The largest gain for which the synthesizer does not clip")
        ->excludes(gain);
    cmd->add_flag("--fit", request->fit,
                  "Lower each frame that clips or wraps on the --model player by the fewest energy steps that "
                  "make it clean, and the frames before a frame that its own energy cannot clean; exit status 2 when "
                  "frames still clip or wrap (they are listed)");
    CLI::Option* model = add_model_option(cmd, &request->model, "Player --loudest and --fit measure on");
    // Runs only when --model is on the command line, so naming the default player can be told from
    // leaving the option out.
    model->each([request](const std::string&) { request->model_given = true; });
    cmd->add_option("--frames", request->frames, "Only frames A to B (numbers as the list shows them)");
    add_chip_option(cmd, &request->chip);
    cmd->callback([request] { throw CLI::RuntimeError(run_transform(*request)); });
}
