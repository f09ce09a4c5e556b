// Chain files: the current file's path and folder, the file chooser, and moving bytes
// between files and the ChainBuffer. A chain file is the chain's bytes, nothing before
// or after them.
#pragma once

#include <cstdint>

#include "chain/chain_format.h"

// Where the file chooser opens, in the file system's own encoding.
extern char chain_folder[CHAIN_PATH_SIZE];

// The current directory with "/bin" and everything after it cut off, and "/lpc" added
// unless it is already there: a program started in /x/bin browses /x/lpc first.
void default_chain_folder();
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
// Writes the chain's bytes to chain_path without asking. The old file stays whole until
// every new byte is written: a new file replaces it, or, where its folder takes no new
// file or the file has other hard links, it is rewritten in place once room for the
// whole new content is secured. A failure is reported; true once written.
bool chain_write();
