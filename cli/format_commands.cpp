// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/format_commands.h"

#include <cstdio>

#include "cli/chip_convert_command.h"
#include "cli/cli_io.h"
#include "formats/format_registry.h"
#include "formats/frame_stream.h"

// Lists the chains of a vocabulary file or writes them out in another format and chip layout. Both
// commands read the whole input into a Vocabulary first, then work on one chosen chain or on all
// of them, and return 0 or 1 as the exit status. Conversion changes the chains in memory and
// reaches the output functions only once every chain to be written has been converted.
int cli_words(const ChainInput& input) {
    Vocabulary vocabulary;
    if (!cli_read_vocabulary(input, &vocabulary)) return 1;
    // Points into vocabulary.chains, so the vocabulary must not gain or lose chains while the list
    // is in use.
    std::vector<const NamedChain*> shown;
    if (input.word.empty()) {
        for (const NamedChain& c : vocabulary.chains) shown.push_back(&c);
    } else {
        int index = vocabulary_find(vocabulary, input.word);
        if (index < 0) {
            NamedChain ignored;
            cli_pick_chain(input, vocabulary, &ignored);  // says why
            return 1;
        }
        shown.push_back(&vocabulary.chains[static_cast<size_t>(index)]);
    }
    int width = 0;
    // The longest name among the chains shown sets the column: for names of 3 and 7 bytes the
    // width is 7, and the shorter gets four spaces.
    for (const NamedChain* c : shown) width = std::max(width, static_cast<int>(c->name.size()));
    for (const NamedChain* c : shown) {
        ChainSummary s = chain_summary(c->bytes, input.chip);
        std::string aliases;
        // The first alias opens the bracket and later ones follow a comma, so A and B give "  (A,
        // B)"; without aliases the string stays empty and nothing is added to the line.
        for (const std::string& a : c->aliases) aliases += (aliases.empty() ? "  (" : ", ") + a;
        if (!aliases.empty()) aliases += ")";
        std::printf("%-*s  %5zu  %5d  %7.3f%s\n", width, c->name.c_str(), c->bytes.size(), s.frames, s.seconds_8000,
                    aliases.c_str());
    }
    return cli_flush_standard_output();
}

int cli_convert(const ChainInput& input, const ChainOutput& output, bool all, std::optional<ChipId> to_chip) {
    // Refused before the input is read, since one name cannot serve several chains.
    if (all && !output.name.empty()) {
        cli_error("--name names one chain; with --all every chain keeps its own name");
        return 1;
    }
    Vocabulary vocabulary;
    if (!cli_read_vocabulary(input, &vocabulary)) return 1;
    ChainFormat format;
    if (!cli_output_format(output, &format)) return 1;
    // Without --to-chip the input's chip stands on both sides, and the chains are written in the
    // layout they were read in.
    const ChipId out_chip = to_chip.value_or(input.chip);
    if (all) {
        // Taken by reference, because the conversion replaces each chain's bytes in the vocabulary
        // that is written afterwards.
        for (NamedChain& c : vocabulary.chains)
            if (!cli_convert_chip(&c.bytes, input.chip, out_chip, c.name)) return 1;
        return cli_write_outputs(output, vocabulary.chains, out_chip) ? 0 : 1;
    }
    NamedChain chain;
    if (!cli_pick_chain(input, vocabulary, &chain)) return 1;
    if (!cli_convert_chip(&chain.bytes, input.chip, out_chip, chain.name)) return 1;
    if (format_entry(format).frames_only) {
        // Measured after the conversion, hence in the output chip's layout. The warning goes to
        // stderr and leaves the exit status alone.
        ChainSummary s = chain_summary(chain.bytes, out_chip);
        if (s.bytes_after_stop > 0)
            cli_error(std::string("warning: ") + format_entry(format).reading + " keeps the frames only; the " + std::to_string(s.bytes_after_stop) +
                      " bytes after the stop code are left out");
    }
    return cli_write_output(output, chain.bytes, chain.name, out_chip) ? 0 : 1;
}
