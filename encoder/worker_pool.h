// SPDX-License-Identifier: GPL-3.0-or-later
// A few threads that run the independent tasks of one batch at once: the closed loop's
// candidate frames. The caller's thread takes part; run() returns when every task of the
// batch is done. Results go to slots indexed by task, so the outcome does not depend on
// the number of threads or on which thread ran what.
//
// Batches are small (a few tasks of some 20 microseconds each) and follow each other
// closely, so idle workers spin for a while before they sleep: waking a sleeping thread
// costs about as much as a task.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class WorkerPool {
  public:
    // Starts a thread running `body`; may throw (std::system_error when the system has no
    // thread, no memory or no address space left for one, std::bad_alloc).
    using ThreadStart = std::function<std::thread(std::function<void()> body)>;

    // `threads` in all, the caller's included: 1 runs everything on the caller's thread;
    // 0 takes the machine's cores (at most 4: the batches are not wider). A thread that
    // cannot be started is done without: the pool runs on those that could, at the least
    // on the caller's alone.
    explicit WorkerPool(int threads);
    WorkerPool(int threads, const ThreadStart& start);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    int threads() const { return static_cast<int>(m_workers.size()) + 1; }
    // task(0) .. task(count - 1), each once, on any of the threads.
    void run(int count, const std::function<void(int)>& task);

  private:
    void work();
    void drain();

    std::vector<std::thread> m_workers;
    std::mutex m_lock;
    std::condition_variable m_wake;
    std::atomic<const std::function<void(int)>*> m_task{nullptr};
    // The batch being handed out, in one word so that a task is taken by one compare and
    // exchange: bits 0..31 the next task, 32..47 the batch's task count, 48..63 its number.
    std::atomic<uint64_t> m_work{0};
    std::atomic<int> m_done{0};
    std::atomic<unsigned> m_batch{0};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sleeping{0};
};
