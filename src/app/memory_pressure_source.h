#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <chrono>
#include <memory>

class QSocketNotifier;

namespace doveded {

// The desktop's memory warning. The kernel's pressure-stall trigger on memory fires when tasks
// spent too long waiting for memory within a window; each firing becomes one warning, at most
// one per quiet period. Where the kernel offers no such trigger the program gets no warnings.
class MemoryPressureSource : public QObject {
    Q_OBJECT
  public:
    struct Options {
        QString path = QStringLiteral("/proc/pressure/memory");
        // Time stalled on memory within the window that counts as pressure. The kernel accepts
        // unprivileged triggers only over windows that are a multiple of 2 s.
        std::chrono::microseconds stall{300'000};
        std::chrono::microseconds window{2'000'000};
        std::chrono::milliseconds quietPeriod{60'000};
    };

    explicit MemoryPressureSource(Options options, QObject* parent = nullptr);
    explicit MemoryPressureSource(QObject* parent = nullptr)
        : MemoryPressureSource(Options{}, parent) {}
    ~MemoryPressureSource() override;

    // Sets the trigger up; false, with a log line, where the kernel has none or refuses it.
    bool start();
    // Watches a descriptor that raises priority events when memory runs short; takes it over.
    bool watch(int fd);
    bool active() const { return fd_ >= 0; }

  signals:
    void memoryWarning();

  private:
    void onEvent();
    void stop();

    Options options_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QElapsedTimer lastWarning_;
};

}  // namespace doveded
