/*
 * Tasks wait in a vector. Timers sit in a multimap ordered by due time, then id, and a second map
 * from id to that key lets cancel find a timer directly. runPending runs the whole task batch,
 * then the timers due at one clock reading. run() loops over runPending and sleeps until a task
 * arrives, a timer falls due or quit() is called.
 */
#include "platform/main_queue.h"

#include <algorithm>
#include <chrono>

namespace doveded {

EventLoop::EventLoop(const Clock& clock) : clock_(clock), mainThread_(std::this_thread::get_id()) {}

EventLoop::~EventLoop() = default;

void EventLoop::post(Task task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_one();
}

TimerId EventLoop::postAfter(double seconds, Task task) {
    std::lock_guard lock(mutex_);
    TimerId id = nextId_++;
    // Negative delays clamp to zero, so the timer is due at the current time and runs on the next
    // runPending.
    double due = clock_.now() + std::max(0.0, seconds);
    auto key = std::make_pair(due, id);
    timers_.emplace(key, Timer{id, due, 0.0, std::make_shared<Task>(std::move(task))});
    timerKeys_.emplace(id, key);
    wake_.notify_one();
    return id;
}

TimerId EventLoop::scheduleRepeating(double interval, Task task) {
    std::lock_guard lock(mutex_);
    TimerId id = nextId_++;
    // Intervals are floored at 0.1 ms so a zero interval cannot keep re-arming itself at the same
    // instant.
    interval = std::max(interval, 1e-4);
    double due = clock_.now() + interval;
    auto key = std::make_pair(due, id);
    timers_.emplace(key, Timer{id, due, interval, std::make_shared<Task>(std::move(task))});
    timerKeys_.emplace(id, key);
    wake_.notify_one();
    return id;
}

void EventLoop::cancel(TimerId id) {
    std::lock_guard lock(mutex_);
    auto it = timerKeys_.find(id);
    if (it == timerKeys_.end()) return;
    timers_.erase(it->second);
    timerKeys_.erase(it);
}

bool EventLoop::isMainThread() const {
    std::lock_guard lock(mutex_);
    return std::this_thread::get_id() == mainThread_;
}

void EventLoop::adoptCurrentThread() {
    std::lock_guard lock(mutex_);
    mainThread_ = std::this_thread::get_id();
}

bool EventLoop::runOneDueTimer(double now) {
    std::shared_ptr<Task> task;
    {
        std::lock_guard lock(mutex_);
        if (timers_.empty() || timers_.begin()->first.first > now) return false;
        auto node = timers_.extract(timers_.begin());
        Timer& t = node.mapped();
        // The shared task is copied out so it can run after the lock is dropped, even if the timer
        // is cancelled or re-armed meanwhile.
        task = t.task;
        if (t.interval > 0) {
            // Repeating timers keep their grid; a late run does not shift later ones.
            t.due += t.interval;
            // Example: interval 1, due 5, now 7.4; 6 is still behind, so the next run is set to
            // 8.4 rather than firing at 6 and 7.
            if (t.due <= now) t.due = now + t.interval;
            node.key() = {t.due, t.id};
            timerKeys_[t.id] = node.key();
            timers_.insert(std::move(node));
        } else {
            timerKeys_.erase(t.id);
        }
    }
    (*task)();
    return true;
}

std::size_t EventLoop::runPending() {
    std::size_t ran = 0;
    std::vector<Task> batch;
    {
        std::lock_guard lock(mutex_);
        // Tasks posted by these tasks land in the fresh vector and wait for the next call.
        batch.swap(tasks_);
    }
    for (auto& t : batch) {
        t();
        ++ran;
    }
    const double now = clock_.now();
    // Only timers due now; ones re-armed while running wait for the next call.
    std::size_t limit = 0;
    {
        std::lock_guard lock(mutex_);
        limit = timers_.size();
    }
    for (std::size_t i = 0; i < limit && runOneDueTimer(now); ++i) ++ran;
    return ran;
}

std::optional<double> EventLoop::nextDueTime() const {
    std::lock_guard lock(mutex_);
    if (timers_.empty()) return std::nullopt;
    return timers_.begin()->first.first;
}

std::size_t EventLoop::pendingCount() const {
    std::lock_guard lock(mutex_);
    return tasks_.size() + timers_.size();
}

void EventLoop::run() {
    adoptCurrentThread();
    {
        std::lock_guard lock(mutex_);
        quit_ = false;
    }
    for (;;) {
        runPending();
        std::unique_lock lock(mutex_);
        if (quit_) break;
        if (!tasks_.empty()) continue;
        if (timers_.empty()) {
            wake_.wait(lock, [&] { return quit_ || !tasks_.empty() || !timers_.empty(); });
        } else {
            // When the earliest timer is already due, the loop goes straight back to runPending
            // without sleeping.
            double wait = timers_.begin()->first.first - clock_.now();
            if (wait > 0) {
                wake_.wait_for(lock, std::chrono::duration<double>(wait),
                               [&] { return quit_ || !tasks_.empty(); });
            }
        }
        if (quit_) break;
    }
}

void EventLoop::quit() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
}

void ManualMainQueue::drain() {
    // The cap of 100000 rounds keeps a task that reposts itself from hanging drain.
    for (int guard = 0; guard < 100000; ++guard) {
        if (runPending() == 0) return;
    }
}

void ManualMainQueue::advanceTo(double time) {
    drain();
    for (;;) {
        auto due = nextDueTime();
        if (!due || *due > time) break;
        // Stepping the clock to each earliest due time in turn, never backwards, runs repeating
        // timers once per interval within the span: advancing from 0 to 1 with a 0.25 timer runs
        // it at 0.25, 0.5, 0.75 and 1.
        if (*due > manual_.now()) manual_.set(*due);
        drain();
    }
    if (time > manual_.now()) manual_.set(time);
    drain();
}

void ManualMainQueue::advance(double seconds) {
    advanceTo(manual_.now() + seconds);
}

}  // namespace doveded
