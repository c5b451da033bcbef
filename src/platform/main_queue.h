#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/clock.h"

namespace doveded {

using Task = std::function<void()>;
using TimerId = std::uint64_t;
inline constexpr TimerId kNoTimer = 0;

// The main queue: work posted here runs on the main thread, one task at a time, in order.
// Every member may be called from any thread.
class MainQueue {
  public:
    virtual ~MainQueue() = default;
    virtual void post(Task task) = 0;
    // One-shot after a delay in seconds (zero or negative: as soon as possible). Cancellable.
    virtual TimerId postAfter(double seconds, Task task) = 0;
    // Repeats every interval until cancelled; the first run is one interval from now.
    virtual TimerId scheduleRepeating(double interval, Task task) = 0;
    // Cancelling an unknown, finished or already cancelled timer is harmless.
    virtual void cancel(TimerId id) = 0;
    virtual bool isMainThread() const = 0;
};

// Our own main loop, over any clock. The CLI runs it in real time with run(); tests drive it
// on virtual time through ManualMainQueue.
class EventLoop : public MainQueue {
  public:
    explicit EventLoop(const Clock& clock);
    ~EventLoop() override;

    void post(Task task) override;
    TimerId postAfter(double seconds, Task task) override;
    TimerId scheduleRepeating(double interval, Task task) override;
    void cancel(TimerId id) override;
    bool isMainThread() const override;

    // Runs until quit(), sleeping until the next due timer. The calling thread becomes the
    // main thread.
    void run();
    void quit();

    // Runs every task and timer due at the clock's present time; returns how many ran.
    std::size_t runPending();
    // The due time of the earliest timer, if any.
    std::optional<double> nextDueTime() const;
    std::size_t pendingCount() const;

  protected:
    struct Timer {
        TimerId id;
        double due;
        double interval;  // 0 for one-shot
        std::shared_ptr<Task> task;
    };
    bool runOneDueTimer(double now);
    void adoptCurrentThread();

    const Clock& clock_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<Task> tasks_;
    std::multimap<std::pair<double, TimerId>, Timer> timers_;
    std::map<TimerId, std::pair<double, TimerId>> timerKeys_;
    TimerId nextId_ = 1;
    bool quit_ = false;
    std::thread::id mainThread_;
};

// The test double: a main queue on a manual clock. advance() moves virtual time forward and
// runs every task and timer in due order, with the clock set to each timer's due time.
class ManualMainQueue final : public EventLoop {
  public:
    explicit ManualMainQueue(ManualClock& clock) : EventLoop(clock), manual_(clock) {}
    void advance(double seconds);
    void advanceTo(double time);
    // Runs what is due now, repeatedly, until nothing more is due.
    void drain();

  private:
    ManualClock& manual_;
};

}  // namespace doveded
