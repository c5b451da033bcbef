/*
 * Runs tasks on a fixed set of worker threads or inline on the caller. ThreadWorkQueue keeps
 * pending tasks in work_ under mutex_, keyed by due time and a rising sequence number, and workers
 * sleep on wake_ until the first entry is due. The destructor sets stopping_, wakes every worker
 * and joins them.
 */
#include "platform/work_queue.h"

#include <algorithm>
#include <chrono>
#include <future>

namespace doveded {

ThreadWorkQueue::ThreadWorkQueue(std::string label, int threads, const Clock& clock,
                                 QueuePriority priority)
    : label_(std::move(label)), clock_(clock), priority_(priority) {
    // A count of 0 or less still gives one worker.
    threads = std::max(1, threads);
    workers_.reserve(static_cast<std::size_t>(threads));
    for (int i = 0; i < threads; ++i) workers_.emplace_back([this] { workerLoop(); });
}

ThreadWorkQueue::~ThreadWorkQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& w : workers_) w.join();
}

void ThreadWorkQueue::async(Task task) {
    asyncAfter(0.0, std::move(task));
}

void ThreadWorkQueue::asyncAfter(double seconds, Task task) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        // Immediate work is due at 0.0 rather than at now(); once stopping_ is set, new tasks are
        // dropped.
        double due = seconds > 0 ? clock_.now() + seconds : 0.0;
        work_.emplace(std::make_pair(due, sequence_++), std::move(task));
    }
    wake_.notify_one();
}

bool ThreadWorkQueue::onWorkerThread() const {
    auto me = std::this_thread::get_id();
    return std::any_of(workers_.begin(), workers_.end(),
                       [&](const std::thread& t) { return t.get_id() == me; });
}

void ThreadWorkQueue::sync(Task task) {
    // Runs the task in place on a worker, because a worker waiting on its own queue could block
    // forever, as it would with a single thread.
    if (onWorkerThread()) {
        task();
        return;
    }
    std::promise<void> done;
    auto future = done.get_future();
    async([&] {
        try {
            task();
            done.set_value();
        } catch (...) {
            done.set_exception(std::current_exception());
        }
    });
    future.get();
}

void ThreadWorkQueue::workerLoop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (work_.empty()) {
            if (stopping_) return;
            wake_.wait(lock, [&] { return stopping_ || !work_.empty(); });
            continue;
        }
        auto it = work_.begin();
        double wait = it->first.first - clock_.now();
        if (wait > 0) {
            if (stopping_) {
                // Delayed work that is not due yet is dropped at shutdown.
                work_.clear();
                return;
            }
            // Wakes early when asyncAfter posts, so a newly added task is seen without waiting out
            // the old delay.
            wake_.wait_for(lock, std::chrono::duration<double>(wait));
            continue;
        }
        Task task = std::move(it->second);
        work_.erase(it);
        // The lock is released while the task runs, so other threads can post and run work
        // meanwhile.
        lock.unlock();
        task();
        lock.lock();
    }
}

void InlineWorkQueue::asyncAfter(double seconds, Task task) {
    // With no delay, or no delays_ to hold one, the task runs before asyncAfter returns.
    if (seconds <= 0 || !delays_) {
        task();
        return;
    }
    delays_->postAfter(seconds, std::move(task));
}

}  // namespace doveded
