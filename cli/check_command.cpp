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

namespace {

const char* kind_name(const LpcFrame& f) {
    if (f.energy == SILENCE_ENERGY) return "silence";
    if (f.energy == STOP_ENERGY) return "stop";
    if (f.repeat != 0) return "repeated";
    return f.pitch == 0 ? "unvoiced" : "voiced";
}

void add_up(CheckSummary& total, const CheckSummary& s) {
    total.frames += s.frames;
    total.frames_clipping += s.frames_clipping;
    total.frames_wrapping += s.frames_wrapping;
    total.clipped += s.clipped;
    total.wrapped += s.wrapped;
    total.overshoot = std::max(total.overshoot, s.overshoot);
}

bool dirty(const CheckSummary& s) { return s.clipped > 0 || s.wrapped > 0; }

struct CheckRequest {
    ChainInput input;
    PlaybackModel model = PlaybackModel::chip;
    ChipId chip = ChipId::tms5220;
    bool all = false;
};

int run_check(const CheckRequest& r) {
    if (!model_chip_valid(r.model, r.chip)) return 1;
    ChainInput input = r.input;
    input.chip = r.chip;
    Vocabulary vocabulary;
    if (!cli_read_vocabulary(input, &vocabulary)) return 1;
    std::string out;
    bool something = false;
    if (r.all) {
        CheckSummary total;
        int words_clipping = 0, words_wrapping = 0;
        for (const NamedChain& c : vocabulary.chains) {
            CheckSummary s = check_chain(c.bytes, r.model, r.chip, nullptr);
            out += c.name + ": " + check_summary_text(s) + "\n";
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
        CheckSummary s = check_chain(chain.bytes, r.model, r.chip, &out);
        out += "summary: " + check_summary_text(s) + "\n";
        something = dirty(s);
    }
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
        cli_error("standard output could not be written");
        return 1;
    }
    return something ? 2 : 0;
}

}  // namespace

std::string check_summary_text(const CheckSummary& s) {
    char text[200];
    std::snprintf(text, sizeof text,
                  "%d frames, %d clip, %d wrap, %lld samples clipped, %lld samples wrapped, largest overshoot %.1f\u00d7",
                  s.frames, s.frames_clipping, s.frames_wrapping, static_cast<long long>(s.clipped),
                  static_cast<long long>(s.wrapped), s.overshoot);
    return text;
}

CheckSummary check_chain(const std::vector<uint8_t>& bytes, PlaybackModel model, ChipId chip, std::string* lines) {
    // The marks do not depend on the volume.
    const int64_t length = static_cast<int64_t>(bytes.size());
    const ModelOptions options{model, chip};
    ModelRender render = model_render(options, bytes.data(), length);
    std::vector<LpcFrame> frames;
    if (lines) frames = model_frames(options, bytes.data(), length);
    CheckSummary s;
    s.frames = static_cast<int32_t>(render.frames.size());
    int32_t peak = 0;
    for (size_t j = 0; j < render.frames.size(); j++) {
        const FrameMarks& m = render.frames[j];
        s.frames_clipping += m.clipped > 0;
        s.frames_wrapping += m.wrapped > 0;
        s.clipped += m.clipped;
        s.wrapped += m.wrapped;
        peak = std::max(peak, m.peak);
        if (!lines || (m.clipped == 0 && m.wrapped == 0)) continue;
        const LpcFrame frame = j < frames.size() ? frames[j] : LpcFrame{};
        char line[160];
        std::snprintf(line, sizeof line, "frame %zu: %s, energy %d, clipped %d, wrapped %d\n", j + 1,
                      kind_name(frame), frame.energy, m.clipped, m.wrapped);
        *lines += line;
    }
    s.overshoot = render.full_scale > 0 ? static_cast<double>(peak) / render.full_scale : 0.0;
    return s;
}

void add_check_command(CLI::App& app) {
    auto request = std::make_shared<CheckRequest>();
    CLI::App* cmd = app.add_subcommand("check", "Print the frames that clip or wrap when a player plays the chain");
    add_chain_input(cmd, request->input);
    add_model_option(cmd, &request->model, "Player to check the chain on");
    add_chip_option(cmd, &request->chip);
    cmd->add_flag("--all", request->all, "Every chain of the vocabulary: one line per chain, then the totals")
        ->excludes("--word");
    cmd->callback([request] { throw CLI::RuntimeError(run_check(*request)); });
}
