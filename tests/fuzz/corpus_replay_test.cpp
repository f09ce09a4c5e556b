// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

// Replays the seed corpus through the fuzz target's entry point inside one ordinary test, handing
// over each file whole as a single input.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

TEST(FUZZ_SUITE, EverySeedPassesTheTargetsChecks) {
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(FUZZ_CORPUS)) {
        std::ifstream in(entry.path(), std::ios::binary);
        std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
        SCOPED_TRACE(entry.path().string());
        // A failed check aborts the process, and with it this test.
        EXPECT_EQ(LLVMFuzzerTestOneInput(bytes.data(), bytes.size()), 0);
        inputs++;
    }
    // An empty corpus directory would pass the loop with nothing run, so at least four inputs are
    // required.
    EXPECT_GT(inputs, 3) << FUZZ_TARGET;
}
