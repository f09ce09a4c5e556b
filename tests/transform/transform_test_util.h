// SPDX-License-Identifier: GPL-3.0-or-later
// Chains for the transform tests: the demo chains, read as the editor reads them.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chain/chain_codec.h"
#include "chain/chain_file_io.h"
#include "chain/chain_format.h"
#include "transform/chain_transforms.h"

inline const std::vector<std::string> DEMO_CHAINS = {"hello", "bonjour", "numbers", "attention", "game_over"};

// Reads `path` as the open chain of `chip` and returns its frames.
inline std::vector<LpcFrame> load_frames(const std::string& path, ChipId chip = ChipId::tms5220) {
    int count = 0;
    int64_t size = 0;
    char reason[FILE_REASON_SIZE];
    EXPECT_TRUE(chain_file_read(path.c_str(), chain_buffer.bytes, CHAIN_CAPACITY, &count, &size, reason))
        << path << ": " << reason;
    chain_buffer.chain_length = count;
    std::strcpy(chain_path, "test.lpc");
    chain_parse_all(chip);
    return chain_frames();
}

// The real chains of the TI-99 vocabulary (BRANTHOLM_REALDATA), sorted by name; none when
// the folder is not there.
inline std::vector<std::string> real_chain_paths() {
    namespace fs = std::filesystem;
    const char* root = std::getenv("BRANTHOLM_REALDATA");
    const fs::path dir = root ? fs::path(root) / "ti99" : fs::path();
    std::vector<std::string> paths;
    if (!root || !fs::is_directory(dir)) return paths;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path().extension() == ".lpc") paths.push_back(entry.path().string());
    std::sort(paths.begin(), paths.end());
    return paths;
}

inline std::vector<LpcFrame> demo_frames(const std::string& name) {
    return load_frames(std::string(BRANTHOLM_LPC) + "/" + name + ".lpc");
}

inline bool same_frame(const LpcFrame& a, const LpcFrame& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

inline bool voiced(const LpcFrame& f) { return f.energy >= 1 && f.energy <= 14 && f.pitch != 0; }
