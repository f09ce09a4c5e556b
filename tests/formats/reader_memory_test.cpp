// SPDX-License-Identifier: GPL-3.0-or-later
// Reading a large C or Python source takes memory for the content and the few tokens in
// reach, not for every token of it.
#include <gtest/gtest.h>

#include <cstdio>
#include <new>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/formats/formats_test_util.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool UNDER_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool UNDER_SANITIZER = true;
#else
constexpr bool UNDER_SANITIZER = false;
#endif
#else
constexpr bool UNDER_SANITIZER = false;
#endif

// The address space the process holds now, in bytes.
size_t address_space() {
    unsigned long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// 24 MB of arrays of 65,536 values each, as C or as Python.
std::string large_source(bool python) {
    std::string out;
    out.reserve(25u << 20);
    char value[8];
    for (int n = 0; out.size() < (24u << 20); n++) {
        out += python ? "sp" + std::to_string(n) + " = [\n" : "const uint8_t sp" + std::to_string(n) + "[] = {\n";
        for (int i = 0; i < 65536; i++) {
            std::snprintf(value, sizeof value, "0x%02X, ", (i * 37 + n) & 0xFF);
            out += value;
            if (i % 16 == 15) out += "\n";
        }
        out += python ? "]\n" : "};\n";
    }
    return out;
}

}  // namespace

TEST(ReaderMemory, ALargeSourceReadsInTwiceItsSize) {
    if (UNDER_SANITIZER) GTEST_SKIP() << "address space limits do not apply under the sanitizers";
    for (bool python : {false, true}) {
        const std::string source = large_source(python);
        const int expected = static_cast<int>(source.size() / (65536 * 6 + 65536 / 16 + 24));
        std::fflush(nullptr);
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Room for twice the content besides what the process holds.
            rlimit limit{};
            limit.rlim_cur = limit.rlim_max = address_space() + 2 * source.size();
            setrlimit(RLIMIT_AS, &limit);
            try {
                Vocabulary v = read_text(source);
                _exit(static_cast<int>(v.chains.size()) >= expected && v.chains[0].bytes.size() == 65536 ? 0 : 3);
            } catch (const std::bad_alloc&) {
                _exit(2);
            }
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status)) << (python ? "Python" : "C");
        EXPECT_EQ(WEXITSTATUS(status), 0) << (python ? "Python" : "C") << " (2: out of memory, 3: chains missing)";
    }
}
