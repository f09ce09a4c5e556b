// SPDX-License-Identifier: GPL-3.0-or-later
// The editor's chains in every format: reading any format into the document (a word of
// a vocabulary chosen from a list), writing the document back into the file and format it
// came from, or in the format chosen, exporting, and chains pasted as text.
#pragma once

#include <string>
#include <vector>

#include "formats/vocabulary.h"

// Where the document's chain came from.
struct DocumentSource {
    std::string path;                       // the file it was read from or last written to
    ChainFormat format = ChainFormat::Raw;  // that file's format
    std::string word;                       // the chain's name in the file
    int index = 0;                          // its place among the file's chains
    int count = 1;                          // chains in the file
    bool reversed = false;                  // read with the bit order of every byte reversed
};

// The choosers' filters: "Tous les fichiers" (the format read from the content) and one
// entry per format of the table, which reads or writes that format (the save choosers list
// the formats written from chains). Installed at start.
void format_choosers_install();
// The filters of the open chooser, or with `saving` of the save choosers, as
// chain_chooser_filters takes them (label and patterns, each zero-terminated).
std::string format_chooser_filters(bool saving);
// The format a filter index (from 1) of the open chooser, or with `saving` of a save
// chooser, stands for; false for "Tous les fichiers".
bool format_of_filter(int index, ChainFormat* format, bool saving);
// The filter index of a format in the open chooser, or with `saving` in the save choosers.
int filter_of_format(ChainFormat format, bool saving);

// Reads the file at chain_path into the ChainBuffer: in the format the open chooser's
// filter named, else in the one its content shows. A vocabulary asks which word (the
// shell's word picker); a chain that reads cleanly only with its bits reversed asks
// whether to read it so; what the reader left out or cut is said in one box. False, with
// nothing changed, when the file cannot be read or the user cancels.
bool chain_load_any();
// Appends the chain of the file at chain_path, in any format (a word of a vocabulary
// chosen as on opening), after the current bytes as far as the buffer has room, as
// chain_append_file does; *file_size is the chain's whole length. False, with nothing
// changed, when the file cannot be read or the user cancels.
bool chain_append_any(int64_t* file_size);
// Writes the document to chain_path. Into the file it came from: a word of a C or Python
// source replaces only that array's values (every other byte stays); a text file is
// written in its format; raw bytes as they stand. Into another file: the format of the
// save chooser's filter when `chosen` names one, else of the name's extension, else raw.
// True once written; document_source then names that file.
bool document_write_any(bool chosen);
// Enregistrer: writes the document back into the file it came from (chain_path, its own
// file), in that file's kind: a word into its array, a text file in its format, raw bytes as
// raw. When the document's source is not that file, a box says to use Enregistrer sous and
// nothing is written: a save never turns a file into another kind unless the user chose it.
bool document_write_own();
// The chain written in `format` under the document's word name, for the clipboard: in a
// format a player reads on past the chain's end, with the stop frame Exporter offers.
std::string document_text(ChainFormat format);
// "Exporter…": the save chooser, then the chain in the chosen format; the document and
// its file stay as they are.
void export_command();
// Opens text holding a chain (pasted) as a new untitled document; a box says so when no
// text format reads it. True when a document was opened.
bool open_chain_text(const std::string& text);
// Plays `bytes` (a word of a vocabulary being chosen) without touching the document.
void play_word_preview(const std::vector<uint8_t>& bytes);
