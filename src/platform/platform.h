#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/display_link.h"
#include "platform/key_value_store.h"
#include "platform/main_queue.h"
#include "platform/notification_center.h"
#include "platform/paths.h"
#include "platform/work_queue.h"

namespace doveded {

#ifndef DOVEDED_APP_ID
#define DOVEDED_APP_ID "org.doveded.Doveded"
#endif
inline constexpr const char* kAppIdentifier = DOVEDED_APP_ID;

// Everything the models need of the host: time, queues, notifications, defaults, folders.
class Platform {
  public:
    virtual ~Platform() = default;
    virtual const Clock& clock() const = 0;
    virtual MainQueue& mainQueue() = 0;
    virtual NotificationCenter& notifications() = 0;
    virtual KeyValueStore& defaults() = 0;
    virtual const Paths& paths() const = 0;
    virtual std::unique_ptr<WorkQueue> makeSerialQueue(std::string label,
                                                       QueuePriority priority) = 0;
    virtual std::unique_ptr<WorkQueue> makeConcurrentQueue(std::string label) = 0;
    // The shared background queue for low-priority work (saving presets and the like).
    virtual WorkQueue& backgroundQueue() = 0;
    // A display link on the main queue; created paused.
    virtual std::unique_ptr<DisplayLink> makeDisplayLink(Task onFrame) = 0;
};

// The real platform: steady clock, worker threads, the settings file under the configuration
// folder. The main queue is handed in (the application's Qt loop) or is our own EventLoop.
class SystemPlatform final : public Platform {
  public:
    explicit SystemPlatform(Paths paths = Paths::fromEnvironment(),
                            std::unique_ptr<MainQueue> mainQueue = nullptr);
    ~SystemPlatform() override;

    const Clock& clock() const override { return clock_; }
    MainQueue& mainQueue() override { return *mainQueue_; }
    NotificationCenter& notifications() override { return notifications_; }
    KeyValueStore& defaults() override { return *defaults_; }
    const Paths& paths() const override { return paths_; }
    std::unique_ptr<WorkQueue> makeSerialQueue(std::string label, QueuePriority p) override;
    std::unique_ptr<WorkQueue> makeConcurrentQueue(std::string label) override;
    WorkQueue& backgroundQueue() override;
    std::unique_ptr<DisplayLink> makeDisplayLink(Task onFrame) override;

    // Our own loop when no main queue was handed in; nullptr otherwise.
    EventLoop* eventLoop() { return ownLoop_; }
    // Whether the configuration and data folders can be written.
    bool writable() const { return writable_; }

  private:
    SteadyClock clock_;
    Paths paths_;
    bool writable_ = true;
    std::unique_ptr<MainQueue> mainQueue_;
    EventLoop* ownLoop_ = nullptr;
    NotificationCenter notifications_;
    std::unique_ptr<KeyValueStore> defaults_;
    std::unique_ptr<WorkQueue> background_;
};

// The test double: virtual time, inline queues, defaults in memory, folders as given.
class TestPlatform final : public Platform {
  public:
    explicit TestPlatform(Paths paths = {});

    const Clock& clock() const override { return clock_; }
    MainQueue& mainQueue() override { return queue_; }
    NotificationCenter& notifications() override { return notifications_; }
    KeyValueStore& defaults() override { return defaults_; }
    const Paths& paths() const override { return paths_; }
    std::unique_ptr<WorkQueue> makeSerialQueue(std::string label, QueuePriority p) override;
    std::unique_ptr<WorkQueue> makeConcurrentQueue(std::string label) override;
    WorkQueue& backgroundQueue() override { return background_; }
    std::unique_ptr<DisplayLink> makeDisplayLink(Task onFrame) override;

    ManualClock& manualClock() { return clock_; }
    ManualMainQueue& manualQueue() { return queue_; }
    InMemoryKeyValueStore& memoryDefaults() { return defaults_; }
    // Moves virtual time on, running timers (display ticks among them) in due order.
    void advance(double seconds) { queue_.advance(seconds); }

  private:
    ManualClock clock_;
    ManualMainQueue queue_{clock_};
    NotificationCenter notifications_{kAppIdentifier};
    InMemoryKeyValueStore defaults_;
    Paths paths_;
    InlineWorkQueue background_{"background", &queue_, false};
};

}  // namespace doveded
