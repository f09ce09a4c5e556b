// SPDX-License-Identifier: GPL-3.0-or-later
// A few threads that run the independent tasks of one batch at once: the closed loop's
// candidate frames. The caller's thread takes part; run() returns when every task of the
// batch is done. Results go to slots indexed by task, so the outcome does not depend on
// the number of threads or on which thread ran what.
//
// Batches are small (a few tasks of some 20 microseconds each) and follow each other
// closely. A thread with nothing to do polls for a short while (SPIN, worker_pool.cpp) and
// then sleeps on the word it waits for (std::atomic wait, a futex on Linux) until the one
// that changes it wakes it: an idle pool takes no processor time from the rest of the
// machine, and a sleeper is woken only when someone sleeps (a count says so).
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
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
    std::atomic<const std::function<void(int)>*> m_task{nullptr};
    // The batch being handed out, in one word so that a task is taken by one compare and
    // exchange: bits 0..31 the next task, 32..47 the batch's task count, 48..63 its number.
    std::atomic<uint64_t> m_work{0};
    std::atomic<int> m_done{0};         // tasks of the batch finished; the caller waits on it
    std::atomic<unsigned> m_batch{0};   // batches handed out (and the stop); workers wait on it
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_sleeping{0};     // workers asleep on m_batch, or about to be
    std::atomic<bool> m_caller_sleeping{false};  // the caller asleep on m_done, or about to be
};
