#pragma once

#include <QObject>
#include <QTimer>
#include <atomic>

#include "platform/clock.h"
#include "platform/main_queue.h"

namespace doveded {

// The main queue over Qt's event loop: the timing rules are EventLoop's, and Qt is woken to
// run them on the GUI thread whenever work arrives or a timer falls due.
class QtMainQueue final : public QObject, public EventLoop {
  public:
    explicit QtMainQueue(const Clock& clock, QObject* parent = nullptr);
    ~QtMainQueue() override;

    void post(Task task) override;
    TimerId postAfter(double seconds, Task task) override;
    TimerId scheduleRepeating(double interval, Task task) override;

  private:
    void wake();
    void pump();

    QTimer timer_;
    std::atomic<bool> wakePending_{false};
};

}  // namespace doveded
