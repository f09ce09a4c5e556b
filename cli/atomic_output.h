// SPDX-License-Identifier: GPL-3.0-or-later
// Writing output files whole or not at all. Every file goes to a temporary file in its own
// folder, written and synced; only once every one is on disk are they renamed over their
// targets. A failure before that removes every temporary file and leaves every target as it
// was. While they are renamed, each existing target is kept under a second name (a hard
// link, else a copy) until all are in place, so that a rename that fails midway puts the
// earlier targets back, and a kill in that moment leaves each old file whole under one of
// its two names.
#pragma once

#include <string>
#include <vector>

struct OutputFile {
    std::string path;   // written through a symbolic link to the file it names
    std::string bytes;
};

// Writes every file or none. On failure returns false with the path that failed in *failed
// and the system's reason in *reason.
bool write_files_atomically(const std::vector<OutputFile>& files, std::string* failed, std::string* reason);

// One file, or "-" for standard output, written as chain_file_write writes a chain (a
// synced temporary file renamed over the target). Prints "brantholm-cli: PATH: reason"
// and returns false on failure.
bool cli_write_file(const std::string& path, const std::string& bytes);
// Every file or none, with the same message.
bool cli_write_files(const std::vector<OutputFile>& files);
