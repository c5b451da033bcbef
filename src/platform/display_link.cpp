/*
 * Drives frame callbacks either from a repeating main-queue timer or by explicit fire() calls.
 * Pausing cancels the timer and resuming schedules a fresh one, while invalidation pauses for
 * good.
 */
#include "platform/display_link.h"

namespace doveded {

TimerDisplayLink::TimerDisplayLink(MainQueue& queue, Task onFrame, double framesPerSecond)
    : queue_(queue),
      onFrame_(std::make_shared<Task>(std::move(onFrame))),
      interval_(1.0 / (framesPerSecond > 0 ? framesPerSecond : 60.0)) {}

TimerDisplayLink::~TimerDisplayLink() {
    invalidate();
}

void TimerDisplayLink::setPaused(bool paused) {
    if (!valid_) return;
    if (paused && timer_ != kNoTimer) {
        queue_.cancel(timer_);
        timer_ = kNoTimer;
    } else if (!paused && timer_ == kNoTimer) {
        // The shared task outlives a cancel racing with a run already under way.
        timer_ = queue_.scheduleRepeating(interval_, [fn = onFrame_] { (*fn)(); });
    }
}

void TimerDisplayLink::invalidate() {
    setPaused(true);
    valid_ = false;
}

bool ManualDisplayLink::fire() {
    if (paused_ || !valid_) return false;
    onFrame_();
    return true;
}

}  // namespace doveded
