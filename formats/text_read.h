// SPDX-License-Identifier: GPL-3.0-or-later
// What a text reader makes of a file's content: chains, notes about what it left out, or
// the line where reading failed. Shared by the readers of each text format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "chain/chip_variant.h"

struct NamedChain {
    std::string name;            // from the source; empty when the source names none
    std::vector<uint8_t> bytes;  // at most 65,536
    int line = 0;                // line (from 1) where the chain begins in a text; 0 for raw
    int64_t source_length = 0;   // bytes the source gives, before any cut to 65,536
    // Where the values stand in the source, between the brackets: what saving the chain
    // back into its file replaces. Both 0 when the chain is not one array of a source.
    size_t values_begin = 0, values_end = 0;
    // The array size written between "[" and "]", when there is one: [size_begin, size_end).
    size_t size_begin = 0, size_end = 0;
    bool size_named = false;     // that size is a macro or an expression rather than a number
    bool values_signed = false;  // the array holds signed bytes (int8_t, signed char, or a value below 0)
    // Other names the container gives the same bytes (a speech ROM image's shared data and
    // keys): --word and the word picker find the chain by them too.
    std::vector<std::string> aliases = {};
};

// An array left out of the chains, for a message in any language.
struct LeftOut {
    std::string name;  // "" for an unnamed list
    int line;          // where the fault is
    bool not_bytes;    // a value outside 0..255 (else: the array is broken)
};

struct TextRead {
    bool ok = false;
    std::vector<NamedChain> chains;
    std::vector<std::string> notes;  // arrays left out, with their lines
    std::vector<LeftOut> left_out;   // the same, as data
    int fail_line = 0;               // when !ok: where reading stopped
    std::string fail_reason;
    bool names_chip = false;         // the text says which chip its frames are for (frame text)
    ChipId chip{};                   // that chip, or the one the frames were encoded for
    bool tells_chip = false;         // the container says which chip speaks its words (an image's product)

    bool fail(int line, std::string reason) {
        ok = false;
        fail_line = line;
        fail_reason = std::move(reason);
        return false;
    }
};

// The readers. Each one reads the whole content or fails at a line.
TextRead read_hex_text(std::string_view content);
TextRead read_c_source(std::string_view content);
TextRead read_python_source(std::string_view content);
// Frame text is encoded in the layout of the chip its "# chip:" line names, else `chip`'s.
TextRead read_frame_text(std::string_view content, ChipId chip);

// Whether frame text reading is what the content asks for: its header line, or the "_"
// and "<>" marks of frame rows.
bool looks_like_frame_text(std::string_view content);

// Values of number lists: at most this many are kept for one chain.
inline constexpr int64_t TEXT_CHAIN_MAX = 65536;
