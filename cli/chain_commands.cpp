// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/chain_commands.h"

#include <cstdio>

#include "chain/chain_codec.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"
#include "cli/check_command.h"
#include "cli/cli_io.h"

namespace {

// Which pitch-field widths read the chain to a clean stop code at its end: the family a
// chain was made for.
void print_layout_ends(ChipId chip) {
    std::printf("chip: %s\n", chip_name(chip));
    // Both widths are tried whatever chip the command was given; that chip only supplies the name
    // on the line above.
    for (int bits : {6, 5}) {
        std::string chips;
        ChipId first = ChipId::tms5220;
        for (ChipId c : CHIP_ORDER) {
            // Chips with the same pitch width share one line and one scan, so the first match in
            // CHIP_ORDER stands for its whole group. The value first starts with is replaced at
            // the first match.
            if (chip_layout(c).pitch_bits != bits) continue;
            if (chips.empty()) first = c;
            chips += chips.empty() ? "" : ", ";
            chips += chip_name(c);
        }
        std::printf("ends on a clean stop code as %d-bit pitch (%s): %s\n", bits, chips.c_str(),
                    chain_scan_end(first).clean ? "yes" : "no");
    }
}

}  // namespace

int cli_list(const ChainInput& input, ChipId chip) {
    if (!cli_load_chain(input)) return 1;
    // The parse fills the frame table that the listing is made from, so it has to come between
    // loading and printing.
    chain_parse_all(chip);
    std::fputs(frame_list_text().c_str(), stdout);
    return cli_flush_standard_output();
}

int cli_normalize(const ChainInput& input, const std::string& out, ChipId chip) {
    if (!cli_load_chain(input)) return 1;
    chain_parse_all(chip);
    // Encoding rewrites the buffer from the parsed frames, so the parse must come first and in the
    // same chip layout. Frames that do not fit bring a warning only: the shortened chain is still
    // written and the exit status stays 0.
    int dropped = chain_encode_all(chip);
    if (dropped > 0)
        cli_error("warning: " + std::to_string(dropped) +
                  " frames do not fit before the ending in 65536 bytes and are left out");
    return cli_write_chain(out) ? 0 : 1;
}

int cli_info(const ChainInput& input, ChipId chip, const PlaybackModel* model) {
    if (!cli_load_chain(input)) return 1;
    ChainCounts counts = cli_chain_counts(chip);
    int count = counts.frames;
    // Where the reader stands once the energy field that ended the parse was read.
    int64_t stop_end_bit = chain_bits_read();
    int length = chain_buffer.chain_length;
    // A parse that fills the table ended for lack of room, not at a stop frame, so only a smaller
    // count means a stop was read.
    bool stopped = count < CHAIN_CAPACITY;
    const StopPlace stop = stop_place(stopped, stop_end_bit, length);
    // Playing queues one 200-sample buffer per frame and one for the stop frame.
    double samples = (count + 1) * 200.0;
    std::printf("bytes: %d\n", length);
    std::printf("frames: %d\n", count);
    std::printf("silence: %d\n", counts.silence);
    std::printf("voiced: %d\n", counts.voiced);
    std::printf("unvoiced: %d\n", counts.unvoiced);
    std::printf("repeated: %d\n", counts.repeated);
    // The same samples at two rates: 49 frames make 50 buffers or 10000 samples, which last 1.250
    // s at 8000 Hz and 1.000 s at 10000 Hz.
    std::printf("duration at 8000 Hz: %.3f s\n", samples / 8000.0);
    std::printf("duration at 10000 Hz: %.3f s\n", samples / 10000.0);
    if (stop.inside) {
        std::printf("stop code: in the file, ends in byte %lld\n", static_cast<long long>(stop.byte));
        std::printf("bytes after stop code: %lld\n", static_cast<long long>(stop.after));
    } else {
        // Two cases share this line. Either the parse stopped, but on bits past the last byte, or
        // it ran until the table was full.
        std::printf("stop code: %s\n", stopped ? "none in the file (1-bits after its end complete it)"
                                               : "none within 65536 frames");
        std::printf("bytes after stop code: 0\n");
    }
    print_layout_ends(chip);
    if (model) {
        std::vector<uint8_t> bytes(chain_buffer.bytes, chain_buffer.bytes + length);
        // The null argument asks for the summary alone, without the text that the check command
        // prints ahead of it.
        CheckSummary s = check_chain(bytes, *model, chip, nullptr);
        std::printf("on %s: %s\n", model_name(*model), check_summary_text(s).c_str());
    }
    return cli_flush_standard_output();
}
