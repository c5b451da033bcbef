/*
 * Drives EventLoop's queue from Qt. Each post or timer registration requests a queued pump on this
 * object's thread. pump runs what is due and then arms a single-shot precise QTimer for the next
 * due time, or stops the timer when nothing is waiting.
 */
#include "app/qt_main_queue.h"

#include <QMetaObject>
#include <algorithm>
#include <cmath>

namespace doveded {

QtMainQueue::QtMainQueue(const Clock& clock, QObject* parent) : QObject(parent), EventLoop(clock) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { pump(); });
}

QtMainQueue::~QtMainQueue() = default;

void QtMainQueue::post(Task task) {
    EventLoop::post(std::move(task));
    wake();
}

TimerId QtMainQueue::postAfter(double seconds, Task task) {
    TimerId id = EventLoop::postAfter(seconds, std::move(task));
    wake();
    return id;
}

TimerId QtMainQueue::scheduleRepeating(double interval, Task task) {
    TimerId id = EventLoop::scheduleRepeating(interval, std::move(task));
    wake();
    return id;
}

void QtMainQueue::wake() {
    // exchange lets only the first caller since the last pump queue an invocation, so a burst of
    // posts causes a single pump.
    if (wakePending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        this, [this] { pump(); }, Qt::QueuedConnection);
}

void QtMainQueue::pump() {
    // Cleared before running, so tasks posted by the running tasks queue a fresh pump.
    wakePending_ = false;
    runPending();
    if (auto due = nextDueTime()) {
        // Rounded up so the timer never fires early, then clamped to between zero and one day. For
        // example, 2.3 ms gives 3, and an overdue time gives 0.
        double ms = std::ceil((*due - clock_.now()) * 1000.0);
        timer_.start(static_cast<int>(std::clamp(ms, 0.0, 86400000.0)));
    } else {
        timer_.stop();
    }
}

}  // namespace doveded
