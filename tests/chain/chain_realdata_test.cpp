// Real chains from a public vocabulary, when the folder is there.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "chain/chain_file_io.h"
#include "tests/chain/chain_test_util.h"

namespace fs = std::filesystem;

TEST(ChainRealData, EveryChainParsesAndKeepsItsFramesWhenReencoded) {
    const char* root = std::getenv("BRANTHOLM_REALDATA");
    fs::path dir = root ? fs::path(root) / "ti99" : fs::path();
    if (!root || !fs::is_directory(dir)) GTEST_SKIP() << "no real chains here";
    int files = 0, frames = 0, changed = 0;
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() != ".lpc") continue;
        int count = 0;
        int64_t size = 0;
        char reason[FILE_REASON_SIZE];
        ASSERT_TRUE(chain_file_read(entry.path().c_str(), chain_buffer.bytes, CHAIN_CAPACITY, &count,
                                    &size, reason));
        std::vector<uint8_t> original(chain_buffer.bytes, chain_buffer.bytes + count);
        load_chain(original);
        chain_parse_all();
        int n = frame_table.frame_count;
        ASSERT_LT(n, 65536) << entry.path();
        // Every real chain has its stop code inside the file.
        ASSERT_LE(chain_bits_read(), int64_t{count} * 8) << entry.path();
        auto parsed = rows(n);
        ASSERT_EQ(chain_encode_all(), 0);
        if (chain_bytes() != original) changed++;
        chain_parse_all();
        ASSERT_EQ(rows(frame_table.frame_count), parsed) << entry.path();
        files++;
        frames += n;
    }
    EXPECT_EQ(files, 360);
    EXPECT_EQ(frames, 7540);
    EXPECT_EQ(changed, 311);
}
