// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/worker_pool.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr auto SPIN = std::chrono::microseconds(200);  // how long an idle worker spins

}  // namespace

WorkerPool::WorkerPool(int threads)
    : WorkerPool(threads, [](std::function<void()> body) { return std::thread(std::move(body)); }) {}

WorkerPool::WorkerPool(int threads, const ThreadStart& start) {
    if (threads <= 0) threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
    // Room for every worker first: a started thread must not be dropped by a failed push.
    try {
        m_workers.reserve(static_cast<size_t>(std::max(threads - 1, 0)));
    } catch (const std::exception&) {
        return;
    }
    for (int i = 1; i < threads; i++) {
        // A worker waits only for batches and the stop, never for the other workers: those
        // already running work without the rest.
        try {
            std::thread t = start([this] { work(); });
            if (!t.joinable()) break;
            m_workers.push_back(std::move(t));
        } catch (const std::exception&) {
            break;
        }
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers) t.join();
}

// Runs tasks of the current batch until none is left to take.
void WorkerPool::drain() {
    uint64_t w = m_work.load(std::memory_order_acquire);
    for (;;) {
        const uint64_t next = w & 0xFFFFFFFFu, count = (w >> 32) & 0xFFFFu;
        if (next >= count) return;
        if (!m_work.compare_exchange_weak(w, w + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
        // The batch cannot end before this task is done: its task is still the one stored.
        (*m_task.load(std::memory_order_acquire))(static_cast<int>(next));
        m_done.fetch_add(1, std::memory_order_acq_rel);
        w = m_work.load(std::memory_order_acquire);
    }
}

void WorkerPool::run(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
    if (m_workers.empty() || count == 1 || count > 0xFFFF) {
        for (int i = 0; i < count; i++) task(i);
        return;
    }
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const unsigned batch = m_batch.load(std::memory_order_relaxed) + 1;
        m_task.store(&task, std::memory_order_release);
        m_done.store(0, std::memory_order_release);
        m_work.store((static_cast<uint64_t>(batch & 0xFFFFu) << 48) | (static_cast<uint64_t>(count) << 32),
                     std::memory_order_release);
        m_batch.store(batch, std::memory_order_release);
    }
    if (m_sleeping.load(std::memory_order_acquire) > 0) m_wake.notify_all();
    drain();
    while (m_done.load(std::memory_order_acquire) < count) std::this_thread::yield();
}

void WorkerPool::work() {
    unsigned seen = m_batch.load(std::memory_order_acquire);
    for (;;) {
        auto since = std::chrono::steady_clock::now();
        while (m_batch.load(std::memory_order_acquire) == seen && !m_stop.load(std::memory_order_acquire)) {
            if (std::chrono::steady_clock::now() - since < SPIN) {
                std::this_thread::yield();
                continue;
            }
            std::unique_lock<std::mutex> hold(m_lock);
            m_sleeping++;
            m_wake.wait(hold, [&] { return m_stop.load() || m_batch.load() != seen; });
            m_sleeping--;
        }
        if (m_stop.load(std::memory_order_acquire)) return;
        std::unique_lock<std::mutex> hold(m_lock);
        seen = m_batch.load(std::memory_order_acquire);
        hold.unlock();
        drain();
    }
}
