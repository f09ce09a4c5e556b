// SPDX-License-Identifier: GPL-3.0-or-later
// The real chains of the shared folder: the .lpc files of $BRANTHOLM_REALDATA/ti99.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "chain/chain_file_io.h"
#include "chain/chain_format.h"

// The chain files in directory order; false (and none) when the folder is not there.
inline bool real_chain_files(std::vector<std::filesystem::path>& files) {
    files.clear();
    const char* root = std::getenv("BRANTHOLM_REALDATA");
    if (!root) return false;
    const std::filesystem::path dir = std::filesystem::path(root) / "ti99";
    if (!std::filesystem::is_directory(dir)) return false;
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        if (entry.path().extension() == ".lpc") files.push_back(entry.path());
    return true;
}

// Reads the chain file into chain_buffer.bytes, its length into `count` (chain_length is
// left as it was). False when it cannot be read.
inline bool real_chain_read(const std::filesystem::path& file, int& count) {
    int64_t size = 0;
    char reason[FILE_REASON_SIZE];
    return chain_file_read(file.c_str(), chain_buffer.bytes, CHAIN_CAPACITY, &count, &size, reason);
}
