// SPDX-License-Identifier: GPL-3.0-or-later
// Chain files: the current file's path and folder, the file chooser, and moving bytes
// between files and the ChainBuffer. A chain file is the chain's bytes, nothing before
// or after them.
#pragma once

#include <cstdint>

#include "chain/chain_format.h"

// Where the file chooser opens, in the file system's own encoding.
extern char chain_folder[CHAIN_PATH_SIZE];

// The current directory with "/bin" and everything after it cut off, and "/lpc" added
// unless it is already there: a program started in /x/bin browses /x/lpc first. When that
// folder does not exist and the program is installed, its installed demo chains instead
// (installed_chain_folder).
void default_chain_folder();
// The demo chains installed with the program at program_path: <prefix>/share/brantholm/lpc
// for a program <prefix>/bin/<name>. When that folder exists it is copied into folder
// (CHAIN_PATH_SIZE characters) and the answer is true; otherwise folder stays as it was.
bool installed_chain_folder(const char* program_path, char* folder);
// The file chooser on chain_path (preselected) in chain_folder: for opening, or with
// `saving` for saving (the question whether to replace a file comes after it). Tells
// whether a file was chosen; chain_path and chain_folder (chain_path up to its last "/")
// change only then.
bool choose_chain_file(bool saving = false);
// The save chooser that asks before it takes a file that exists; as above otherwise.
bool choose_save_file();
// Reads the file at chain_path into the ChainBuffer (at most 65,536 bytes) and rewinds
// chain_pos. A file that cannot be read changes nothing and is reported. Tells whether
// the file was read.
bool chain_load();
// Reads the file at chain_path after the current bytes, as far as the buffer has room;
// tells whether a file was read. With `file_size`, the whole file's size goes there and
// the caller tells the user about a file cut short; without it a box says so.
bool chain_append_file(int64_t* file_size = nullptr);
// Asks, then writes the chain's bytes to chain_path (chain_write); true once written.
bool chain_save();
// The question of chain_save alone: true when the user answered Yes.
bool chain_save_question();
// The filters the choosers show: pairs of zero-terminated label and patterns, ended by an
// empty text; null is "Tous fichiers (*.*)" alone. `open` for choosing a file to read,
// `save` for the save choosers. The texts must outlive every chooser.
void chain_chooser_filters(const char* open, const char* save);
// The filter (counted from 1) the next chooser shows first; 0 the first one.
void chain_chooser_select_filter(int index);
// The filter (counted from 1) the last confirmed chooser was on; 0 when it had none.
int chain_chooser_filter();
// Forgets it: a file opened without the chooser is read by its content.
void chain_chooser_forget_filter();
// Writes `length` bytes (any content: a chain written as text) to chain_path the way
// chain_write does; a failure is reported.
bool chain_write_content(const uint8_t* bytes, int64_t length);
// Writes the chain's bytes to chain_path without asking. The old file stays whole until
// every new byte is written: a new file replaces it, or, where its folder takes no new
// file or the file has other hard links, it is rewritten in place through a recovery copy
// (chain_file_write_in_place). A failure is reported; true once written.
bool chain_write();
