#pragma once

#include "platform/main_queue.h"

namespace doveded {

// A frame-rate timer on the main thread. It is created paused.
class DisplayLink {
  public:
    virtual ~DisplayLink() = default;
    virtual void setPaused(bool paused) = 0;
    virtual bool isPaused() const = 0;
    // Stops for good; a stopped link never fires again.
    virtual void invalidate() = 0;
    virtual bool isValid() const = 0;
};

// A display link made of a repeating main-queue timer at a fixed rate (60 Hz by default).
// Over ManualMainQueue it ticks on virtual time.
class TimerDisplayLink final : public DisplayLink {
  public:
    TimerDisplayLink(MainQueue& queue, Task onFrame, double framesPerSecond = 60.0);
    ~TimerDisplayLink() override;
    void setPaused(bool paused) override;
    bool isPaused() const override { return timer_ == kNoTimer; }
    void invalidate() override;
    bool isValid() const override { return valid_; }
    double interval() const { return interval_; }

  private:
    MainQueue& queue_;
    std::shared_ptr<Task> onFrame_;
    double interval_;
    TimerId timer_ = kNoTimer;
    bool valid_ = true;
};

// A display link that fires only when the test says so.
class ManualDisplayLink final : public DisplayLink {
  public:
    explicit ManualDisplayLink(Task onFrame) : onFrame_(std::move(onFrame)) {}
    void setPaused(bool paused) override { paused_ = paused; }
    bool isPaused() const override { return paused_; }
    void invalidate() override { valid_ = false; }
    bool isValid() const override { return valid_; }
    // Runs one frame unless paused or invalidated; answers whether it ran.
    bool fire();

  private:
    Task onFrame_;
    bool paused_ = true;
    bool valid_ = true;
};

}  // namespace doveded
