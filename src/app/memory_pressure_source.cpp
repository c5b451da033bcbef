#include "app/memory_pressure_source.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/log.h"

namespace doveded {

MemoryPressureSource::MemoryPressureSource(Options options, QObject* parent)
    : QObject(parent), options_(std::move(options)) {}

MemoryPressureSource::~MemoryPressureSource() { stop(); }

bool MemoryPressureSource::start() {
    stop();
    const QByteArray path = options_.path.toLocal8Bit();
    const int fd = ::open(path.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        logInfo("No memory warnings: " + path.toStdString() + ": " + std::strerror(errno));
        return false;
    }
    // The trigger's text ends with its terminating zero, as the kernel expects.
    const std::string trigger = "some " + std::to_string(options_.stall.count()) + ' ' +
                                std::to_string(options_.window.count());
    if (::write(fd, trigger.c_str(), trigger.size() + 1) < 0) {
        logInfo("No memory warnings: the trigger '" + trigger + "' was refused: " +
                std::strerror(errno));
        ::close(fd);
        return false;
    }
    return watch(fd);
}

bool MemoryPressureSource::watch(int fd) {
    stop();
    if (fd < 0) return false;
    fd_ = fd;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Exception);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { onEvent(); });
    return true;
}

void MemoryPressureSource::onEvent() {
    // The trigger's event is spent by the poll that reported it; an error stays. A trigger that
    // has gone (its group removed) reports an error for good, so the watch ends.
    pollfd probe{fd_, 0, 0};
    if (::poll(&probe, 1, 0) > 0 && (probe.revents & (POLLERR | POLLNVAL | POLLHUP))) {
        logWarning("Memory warnings stop: the pressure trigger reported an error");
        stop();
        return;
    }
    if (lastWarning_.isValid() && lastWarning_.elapsed() < options_.quietPeriod.count()) return;
    lastWarning_.start();
    emit memoryWarning();
}

void MemoryPressureSource::stop() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

}  // namespace doveded
