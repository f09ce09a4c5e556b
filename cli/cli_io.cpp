// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/cli_io.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "chain/chain_codec.h"
#include "chain/chain_file_io.h"
#include "chain/chain_format.h"
#include "chain/frame_table.h"
#include "cli/chain_input.h"

// Moves chains between files or the standard streams and the shared chain_buffer, and sums up what
// the buffer holds. Writing and counting take their bytes and length from chain_buffer, so a chain
// has to be put there first. Counting parses the buffer again in the given chip's layout and reads
// the result from frame_table, replacing what that table held. Messages go to stderr, which keeps
// standard output free for chain data.
std::string cli_escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Where char is signed, a byte of 0x80 or more would be negative and pass for a control
        // character; as unsigned it is copied unchanged, so UTF-8 names stay readable.
        unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7f) {
            out += c;
            continue;
        }
        const char* named = c == '\n' ? "\\n" : c == '\t' ? "\\t" : c == '\r' ? "\\r" : nullptr;
        char hex[8];
        std::snprintf(hex, sizeof hex, "\\x%02x", u);
        out += named ? named : hex;
    }
    return out;
}

void cli_error(const std::string& text) { std::fprintf(stderr, "brantholm-cli: %s\n", cli_escaped(text).c_str()); }

int cli_flush_standard_output() {
    // Buffered output may fail only when it is flushed; ferror also catches an earlier printf
    // whose result was not looked at.
    if (std::fflush(stdout) == 0 && std::ferror(stdout) == 0) return 0;
    cli_error("standard output: " + std::string(std::strerror(errno)));
    return 1;
}

bool cli_load_chain(const std::string& file) {
    ChainInput input;
    input.file = file;
    return cli_load_chain(input);
}

bool cli_write_chain(const std::string& out) {
    int length = chain_buffer.chain_length;
    if (out == "-") {
        size_t n = std::fwrite(chain_buffer.bytes, 1, static_cast<size_t>(length), stdout);
        // A full count from fwrite may mean only that stdio has buffered the bytes, so the flush
        // has to succeed too.
        if (n != static_cast<size_t>(length) || std::fflush(stdout) != 0) {
            cli_error("standard output: " + std::string(std::strerror(errno)));
            return false;
        }
        return true;
    }
    char reason[FILE_REASON_SIZE];
    if (!chain_file_write(out.c_str(), chain_buffer.bytes, length, reason)) {
        cli_error(out + ": " + reason);
        return false;
    }
    return true;
}

ChainCounts cli_chain_counts(ChipId chip) {
    chain_parse_all(chip);
    ChainCounts n;
    n.frames = frame_table.frame_count;
    for (int i = 0; i < n.frames; i++) {
        const char* row = frame_table.rows[i].text;
        // The order of the tests settles frames that fit several kinds: energy 0 counts as silence
        // whatever the other fields hold, and a repeated frame is never judged by its pitch. Each
        // frame lands in one count, so the four add up to `frames`.
        if (row_read_field(row, COL_ENERGY) == 0)
            n.silence++;
        else if (row_read_field(row, COL_REPEAT) != 0)
            n.repeated++;
        else if (row_read_field(row, COL_PITCH) == 0)
            n.unvoiced++;
        else
            n.voiced++;
    }
    return n;
}

std::string cli_chain_summary(ChipId chip) {
    ChainCounts n = cli_chain_counts(chip);
    char text[160];
    // The fixed words take 57 characters and six 32-bit numbers at most 11 each, so 123 and the
    // terminator fit in 160.
    std::snprintf(text, sizeof text, "%d frames (%d voiced, %d unvoiced, %d repeated, %d silence), %d bytes", n.frames,
                  n.voiced, n.unvoiced, n.repeated, n.silence, chain_buffer.chain_length);
    return text;
}
