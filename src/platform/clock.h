#pragma once

#include <atomic>

namespace doveded {

// The monotonic media clock, in seconds. Models take time only from here.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual double now() const = 0;
};

class SteadyClock final : public Clock {
  public:
    SteadyClock();
    double now() const override;

  private:
    long long originNs_;
};

// A clock the test moves by hand.
class ManualClock final : public Clock {
  public:
    explicit ManualClock(double start = 0.0) : now_(start) {}
    double now() const override { return now_.load(); }
    void set(double t) { now_.store(t); }
    void advance(double dt) { now_.store(now_.load() + dt); }

  private:
    std::atomic<double> now_;
};

}  // namespace doveded
