// SPDX-License-Identifier: GPL-3.0-or-later
#include "encoder/worker_pool.h"

#include <algorithm>
#include <chrono>

namespace {

// How long a thread with nothing to do polls before it sleeps. While a frame is refined
// the closed loop's batches come a few microseconds apart (on a 7 s reading: 2/3 of some
// 3000 gaps under 2 us, nearly all the rest under 50 us), and a sleeping thread takes
// some 10 to 50 us to wake (longer on a loaded machine): polling 5 us made an encode a
// third slower, 20 to 200 us all did alike. The longer pauses (between frames and passes,
// after the encode) are slept through.
constexpr auto SPIN = std::chrono::microseconds(50);

// Tells the core that this is a polling loop: it then spends less power and leaves the
// other hardware thread of the core its share.
inline void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    __asm__ __volatile__("yield");
#endif
}

// Polls `ready` for SPIN at most; whether it came true.
template <class Ready>
bool spin_until(const Ready& ready) {
    const auto start = std::chrono::steady_clock::now();
    for (unsigned i = 1;; i++) {
        if (ready()) return true;
        relax();
        if (i % 32 == 0 && std::chrono::steady_clock::now() - start >= SPIN) return ready();
    }
}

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
    // The stop is a batch of its own: every worker, polling or asleep, sees the number move.
    m_stop.store(true);
    m_batch.fetch_add(1);
    m_batch.notify_all();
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
        // The last task wakes the caller if it sleeps. Either this reads the flag the caller
        // raised, or the caller, which raises it before it reads the count, reads this one.
        if (m_done.fetch_add(1) + 1 == static_cast<int>(count) && m_caller_sleeping.load()) m_done.notify_one();
        w = m_work.load(std::memory_order_acquire);
    }
}

void WorkerPool::run(int count, const std::function<void(int)>& task) {
    if (count <= 0) return;
    if (m_workers.empty() || count == 1 || count > 0xFFFF) {
        for (int i = 0; i < count; i++) task(i);
        return;
    }
    // Only this thread (and the destructor, which cannot run meanwhile) moves m_batch.
    const unsigned batch = m_batch.load(std::memory_order_relaxed) + 1;
    m_task.store(&task, std::memory_order_relaxed);
    m_done.store(0, std::memory_order_relaxed);
    m_work.store((static_cast<uint64_t>(batch & 0xFFFFu) << 48) | (static_cast<uint64_t>(count) << 32),
                 std::memory_order_release);
    // A worker counts itself asleep before it last reads m_batch: either it reads this
    // batch's number, or this reads its count and wakes it.
    m_batch.store(batch);
    if (m_sleeping.load() > 0) m_batch.notify_all();
    drain();
    if (spin_until([&] { return m_done.load(std::memory_order_acquire) >= count; })) return;
    m_caller_sleeping.store(true);
    for (int done = m_done.load(); done < count; done = m_done.load()) m_done.wait(done);
    m_caller_sleeping.store(false, std::memory_order_relaxed);
}

void WorkerPool::work() {
    unsigned seen = 0;  // the number of the last batch this worker took part in
    for (;;) {
        if (!spin_until([&] { return m_batch.load(std::memory_order_acquire) != seen; })) {
            m_sleeping.fetch_add(1);
            m_batch.wait(seen);  // returns once the number differs from `seen`
            m_sleeping.fetch_sub(1, std::memory_order_relaxed);
        }
        // The number first: once it counts the stop, the stop is seen too.
        seen = m_batch.load(std::memory_order_acquire);
        if (m_stop.load(std::memory_order_acquire)) return;
        drain();
    }
}
