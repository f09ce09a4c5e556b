// SPDX-License-Identifier: GPL-3.0-or-later
// One state of the document's history, taken from and put back into the editor's chain,
// frame table, list and file names.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "chain/chip_variant.h"
#include "editor/format_files.h"

// Rows first .. first + count - 1 hold `text`; when `numbered`, each row's number is its
// own (index + 1) and `text` holds the row from the energy column on.
struct RowRun {
    int32_t first;
    int32_t count;
    bool numbered;
    std::string text;
};

struct DocumentState {
    std::vector<uint8_t> bytes;
    std::vector<RowRun> rows;  // rows that differ from what parsing `bytes` gives
    int32_t frame_count;
    int32_t selection;  // the list's selected line, -1 none
    int32_t top;        // the list's top line
    bool open;          // a document is open
    std::string chain_path;
    std::string file;           // the document's own file, "" when untitled
    std::string untitled_name;  // the name of an untitled document
    uint64_t id;                // which version of the document this is
    ChipId chip;                // the chip the bytes are read as
    // Where the chain came from and goes back to on Save: file, format, word, bit order.
    // It travels with `file`, so that undo and redo never pair one file with another's word.
    DocumentSource source;
};

// The editor's chain, rows, selection and scroll as they stand (and the given names), the
// bytes read as `chip`.
DocumentState state_capture(bool open, const std::string& file, const std::string& untitled_name,
                            ChipId chip);
// Puts a state back: bytes (read as the state's chip), rows, the list, selection and
// scroll; chain_path too when `with_path` (the state is another document's).
void state_restore(const DocumentState& state, bool with_path);
size_t state_bytes(const DocumentState& state);
