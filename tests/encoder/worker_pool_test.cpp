// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// A thread start that gives `threads` threads and then fails the way the system does.
WorkerPool::ThreadStart failing_after(int threads, bool bad_alloc) {
    auto started = std::make_shared<int>(0);
    return [=](std::function<void()> body) {
        if ((*started)++ >= threads) {
            if (bad_alloc) throw std::bad_alloc();
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        }
        return std::thread(std::move(body));
    };
}

}  // namespace

TEST(WorkerPool, RunsOnTheThreadsThatCouldStart) {
    // Asked for four threads (three workers and the caller) on a system that gives fewer.
    struct Case {
        int workers;  // threads the system starts before refusing
        bool bad_alloc;
        int expected;  // threads() of the pool
    };
    for (const Case c : {Case{0, false, 1}, Case{1, false, 2}, Case{2, true, 3}, Case{3, false, 4}}) {
        SCOPED_TRACE(c.workers);
        WorkerPool pool(4, failing_after(c.workers, c.bad_alloc));
        EXPECT_EQ(pool.threads(), c.expected);
        for (int batch = 0; batch < 50; batch++) {
            std::vector<std::atomic<int>> hits(37);
            pool.run(37, [&](int i) { hits[static_cast<size_t>(i)]++; });
            for (const auto& h : hits) ASSERT_EQ(h.load(), 1);
        }
    }
}

TEST(WorkerPool, WorkersAndCallerAsleepAreWokenWhenTheyAreNeeded) {
    // Each batch comes after a pause long enough for the workers to fall asleep. Its two
    // tasks wait for each other, so a batch is done only when a worker woke and took a
    // task; the second then works long enough for the caller to fall asleep in turn, and
    // run() must return with its result. Last, the pool is closed with its workers asleep.
    WorkerPool pool(4);
    ASSERT_EQ(pool.threads(), 4);
    for (int batch = 0; batch < 20; batch++) {
        SCOPED_TRACE(batch);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::atomic<int> started{0};
        std::vector<int> met(2, 0), result(2, 0);
        pool.run(2, [&](int i) {
            started++;
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (started.load() < 2 && std::chrono::steady_clock::now() < give_up) std::this_thread::yield();
            met[static_cast<size_t>(i)] = started.load() == 2;
            if (i == 1) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            result[static_cast<size_t>(i)] = i + 1;
        });
        ASSERT_EQ(met, (std::vector<int>{1, 1}));
        EXPECT_EQ(result, (std::vector<int>{1, 2}));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
}
