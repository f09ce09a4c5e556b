// SPDX-License-Identifier: GPL-3.0-or-later
// Real chains from a public vocabulary, when the folder is there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "chain/chain_file_io.h"
#include "tests/chain/chain_test_util.h"
#include "tests/support/real_chains.h"

namespace fs = std::filesystem;

// Parses each real chain as tms5220, encodes the rows and parses again; the row text must match
// both times. The bytes may differ, so those chains are only counted. The test is skipped when
// real_chain_files returns false.
TEST(ChainRealData, EveryChainParsesAndKeepsItsFramesWhenReencoded) {
    std::vector<fs::path> chains;
    if (!real_chain_files(chains)) GTEST_SKIP() << "no real chains here";
    int files = 0, frames = 0, changed = 0;
    for (const fs::path& path : chains) {
        int count = 0;
        ASSERT_TRUE(real_chain_read(path, count)) << path;
        // The copy has to come first, because load_chain clears the whole buffer before it writes
        // the bytes back.
        std::vector<uint8_t> original(chain_buffer.bytes, chain_buffer.bytes + count);
        load_chain(original);
        chain_parse_all(ChipId::tms5220);
        int n = frame_table.frame_count;
        ASSERT_LT(n, 65536) << path;
        // Every real chain has its stop code inside the file.
        ASSERT_LE(chain_bits_read(), int64_t{count} * 8) << path;
        auto parsed = rows(n);
        ASSERT_EQ(chain_encode_all(ChipId::tms5220), 0);
        if (chain_bytes() != original) changed++;
        chain_parse_all(ChipId::tms5220);
        ASSERT_EQ(rows(frame_table.frame_count), parsed) << path;
        files++;
        frames += n;
    }
    // The totals are exact: 360 - 311 = 49 chains come back byte for byte.
    EXPECT_EQ(files, 360);
    EXPECT_EQ(frames, 7540);
    EXPECT_EQ(changed, 311);
}
