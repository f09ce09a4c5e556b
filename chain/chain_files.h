// Chain files: the current file's path and folder, the file chooser, and moving bytes
// between files and the ChainBuffer. A chain file is the chain's bytes, nothing before
// or after them.
#pragma once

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
// The open-file chooser on chain_path (preselected) in chain_folder; chain_folder then
// becomes chain_path up to its last "/".
void choose_chain_file();
// Reads the file at chain_path into the ChainBuffer (at most 65,536 bytes) and rewinds
// chain_pos. A file that cannot be read changes nothing and is reported.
void chain_load();
// Reads the file at chain_path after the current bytes, as far as the buffer has room;
// tells whether a file was read.
bool chain_append_file();
// Asks, then writes the chain's bytes to chain_path. The old file stays whole until
// every new byte is written; a failure is reported.
void chain_save();
