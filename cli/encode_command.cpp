// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/encode_command.h"

#include <cstdio>

#include <unistd.h>

#include "chain/chain_format.h"
#include "cli/cli_io.h"
#include "recording/target_intelligibility.h"
#include "recording/speech_input.h"

int cli_encode(const std::string& in, const std::string& out, const EncoderOptions& options) {
    std::vector<float> samples;
    std::string error;
    if (!read_speech(in, samples, error)) {
        cli_error(in + ": " + error);
        return 1;
    }
    const bool terminal = ::isatty(STDERR_FILENO);
    EncodeStats stats;
    std::vector<LpcFrame> frames = encode_speech(samples, options, &stats, [&](double done) {
        if (terminal) std::fprintf(stderr, "\rencoding %3d%%", static_cast<int>(done * 100));
    });
    if (terminal) std::fprintf(stderr, "\r");
    if (!frames_to_chain(frames, error, options.chip)) {
        cli_error(in + ": " + error);
        return 1;
    }
    // The counts of the chain as written, parsed back; all of it reckoned before the write,
    // so that a summary that runs out of memory leaves no chain behind a failed command.
    std::string said = cli_chain_summary(options.chip) + "\n" + target_summary(frames, options.target, options.chip) + "\n";
    const std::string heard = intelligibility_summary(
        target_intelligibility(samples, frames, options.target, options.chip, stats.trimmed_front), options.target);
    if (!heard.empty()) said += heard + "\n";
    if (!cli_write_chain(out)) return 1;
    std::fputs(said.c_str(), stderr);
    return 0;
}
