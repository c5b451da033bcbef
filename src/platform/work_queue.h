#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/main_queue.h"

namespace doveded {

enum class QueuePriority { UserInteractive, Utility, Background };

// A dispatch queue: serial (one task at a time, in order) or concurrent.
class WorkQueue {
  public:
    virtual ~WorkQueue() = default;
    virtual void async(Task task) = 0;
    // Runs the task after a delay in seconds; zero or negative runs it at once.
    virtual void asyncAfter(double seconds, Task task) = 0;
    // Runs the task and returns when it has finished. Called from the queue's own thread it
    // runs inline instead of deadlocking.
    virtual void sync(Task task) = 0;
    virtual const std::string& label() const = 0;
    virtual bool isSerial() const = 0;
};

// The real queue: worker threads. A serial queue has one worker; a concurrent queue several.
class ThreadWorkQueue final : public WorkQueue {
  public:
    ThreadWorkQueue(std::string label, int threads, const Clock& clock,
                    QueuePriority priority = QueuePriority::Utility);
    ~ThreadWorkQueue() override;  // runs what is due, drops delayed work, joins

    void async(Task task) override;
    void asyncAfter(double seconds, Task task) override;
    void sync(Task task) override;
    const std::string& label() const override { return label_; }
    bool isSerial() const override { return workers_.size() == 1; }
    QueuePriority priority() const { return priority_; }

  private:
    void workerLoop();
    bool onWorkerThread() const;

    std::string label_;
    const Clock& clock_;
    QueuePriority priority_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::multimap<std::pair<double, std::uint64_t>, Task> work_;  // by due time, then order
    std::uint64_t sequence_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

// The test double: runs work inline on the caller's thread. Delayed work goes to the given
// main queue's timers, so that it runs on virtual time in ManualMainQueue.
class InlineWorkQueue final : public WorkQueue {
  public:
    InlineWorkQueue(std::string label, MainQueue* delays, bool serial = true)
        : label_(std::move(label)), delays_(delays), serial_(serial) {}
    void async(Task task) override { task(); }
    void asyncAfter(double seconds, Task task) override;
    void sync(Task task) override { task(); }
    const std::string& label() const override { return label_; }
    bool isSerial() const override { return serial_; }

  private:
    std::string label_;
    MainQueue* delays_;
    bool serial_;
};

}  // namespace doveded
