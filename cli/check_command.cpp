// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/check_command.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include <CLI/CLI.hpp>

#include "cli/chain_input.h"
#include "cli/chip_option.h"
#include "cli/cli_io.h"
#include "cli/model_option.h"
#include "formats/frame_stream.h"

namespace {

// Counts add up over the chains, but the overshoot is a peak, so the larger one stays: 3 and then
// 7 give 7, not 10.
void add_up(CheckSummary& total, const CheckSummary& s) {
    total.frames += s.frames;
    total.frames_clipping += s.frames_clipping;
    total.frames_wrapping += s.frames_wrapping;
    total.clipped += s.clipped;
    total.wrapped += s.wrapped;
    total.overshoot = std::max(total.overshoot, s.overshoot);
}

// Decides between exit status 0 and 2 in run_check.
bool dirty(const CheckSummary& s) { return s.clipped > 0 || s.wrapped > 0; }

// What a chain without a stop code does on a player that reads on past its last byte.
const char NO_STOP_CODE[] =
    "no stop code: a player reading on past the last byte (an array in flash) plays whatever follows it; "
    "these counts assume 0xFF bytes after it";

struct CheckRequest {
    ChainInput input;
    PlaybackModel model = PlaybackModel::chip;
    ChipId chip = ChipId::tms5220;
    bool all = false;
};

int run_check(const CheckRequest& r) {
    // Tested before any input is read, so a model and chip that do not go together end the command
    // at once.
    if (!model_chip_valid(r.model, r.chip)) return 1;
    // The request is const and its input does not yet know the chip chosen by --chip or by the
    // image, so a copy carries it to the reader.
    ChainInput input = r.input;
    input.chip = r.chip;
    Vocabulary vocabulary;
    if (!cli_read_vocabulary(input, &vocabulary)) return 1;
    // The report is gathered here and written in one go at the end, so an error on the way leaves
    // standard output empty.
    std::string out;
    bool something = false;
    if (r.all) {
        CheckSummary total;
        int words_clipping = 0, words_wrapping = 0;
        for (const NamedChain& c : vocabulary.chains) {
            CheckSummary s = check_chain(c.bytes, r.model, r.chip, nullptr);
            out += c.name + ": " + check_summary_text(s) +
                   (chain_summary(c.bytes, r.chip).stop_inside ? "" : "; no stop code") + "\n";
            // The comparison adds 0 or 1, so a chain counts once however much it clips: one with
            // clipped at 40 adds 1 here and 40 to the total.
            words_clipping += s.clipped > 0;
            words_wrapping += s.wrapped > 0;
            something = something || dirty(s);
            add_up(total, s);
        }
        out += "total: " + std::to_string(vocabulary.chains.size()) + " words, " + std::to_string(words_clipping) +
               " clip, " + std::to_string(words_wrapping) + " wrap; " + check_summary_text(total) + "\n";
    } else {
        NamedChain chain;
        if (!cli_pick_chain(input, vocabulary, &chain)) return 1;
        // Given the output string, the check can add its own lines, which then stand ahead of the
        // summary.
        CheckSummary s = check_chain(chain.bytes, r.model, r.chip, &out);
        if (!chain_summary(chain.bytes, r.chip).stop_inside) out += std::string(NO_STOP_CODE) + "\n";
        out += "summary: " + check_summary_text(s) + "\n";
        something = dirty(s);
    }
    // Output is buffered, so a full disk may show only at the flush; both results have to be
    // tested.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        cli_error("standard output could not be written");
        return 1;
    }
    // Status 2 tells a script that something clips or wraps, apart from 1 for a check that could
    // not be done. A missing stop code alone still gives 0.
    return something ? 2 : 0;
}

}  // namespace

void add_check_command(CLI::App& app) {
    // The options point into this object and are filled after this function has returned. The
    // callback's copy of the shared pointer keeps it alive until then.
    auto request = std::make_shared<CheckRequest>();
    CLI::App* cmd = app.add_subcommand("check", "Print the frames that clip or wrap when a player plays the chain");
    add_chain_input(cmd, request->input);
    add_model_option(cmd, &request->model, "Player to check the chain on");
    CLI::Option* chip = add_chip_option(cmd, &request->chip);
    // CLI11 looks "--word" up by name at this point, so add_chain_input must have added it
    // already.
    cmd->add_flag("--all", request->all, "Every chain of the vocabulary: one line per chain, then the totals")
        ->excludes("--word");
    cmd->callback([request, chip] {
        // A chip given on the command line wins; the image is asked only when --chip was left out.
        if (chip->count() == 0) cli_image_chip(request->input, &request->chip);
        // CLI11 callbacks return nothing, so the exit status leaves the parse as an exception,
        // even when it is 0.
        throw CLI::RuntimeError(run_check(*request));
    });
}
