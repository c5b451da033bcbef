#pragma once

#include <cstdint>
#include <mutex>

#include "platform/clock.h"

namespace doveded {

// Turns elapsed media time into a count of pulses (ticks of the song's resolution) at the
// current tempo. Time comes from the platform clock, so tests run it on virtual time.
//
// The owner updates it on its high-priority queue while seeks and tempo changes come from the
// main thread; a mutex keeps each call whole, and a change between two updates takes effect at
// the next one.
class BMidiClock {
  public:
    // 120 beats per minute, 96 pulses per quarter note, running from now.
    explicit BMidiClock(const Clock& clock);

    // Pulse count 0, then resume.
    void restart();
    void pause();
    // Clears the pause and starts a new time base, so that the pause does not count.
    void resume();
    // A new time base from now; the pulse count stays.
    void setupClock();

    // Tempo and resolution; the fraction of a pulse already elapsed carries over.
    void setBPM(double bpm);
    void setPPQN(std::int64_t ppqn);
    // Jumps to a position.
    void setPulses(std::int64_t pulses);

    // Advances by the whole pulses elapsed since the last counted one and returns the count;
    // 0 while paused.
    std::int64_t update();

    std::int64_t getDiscreteTime() const { return numberOfPulses(); }
    std::int64_t numberOfPulses() const;
    std::int64_t lastNumberOfPulses() const;
    // Seconds since the time base.
    double playingTime() const;
    double tickDuration() const;
    double BPM() const;
    std::int64_t PPQN() const;
    bool isPaused() const;
    double dt() const;
    std::int64_t ticksElapsed() const;
    std::int64_t tickResolution() const;
    void setTickResolution(std::int64_t r);

  private:
    void setupClockLocked();
    void recomputeTickDurationLocked();

    const Clock& clock_;
    mutable std::mutex mutex_;
    double bpm_ = 120.0;
    std::int64_t ppqn_ = 96;
    double tickDuration_ = 1.0 / 192.0;
    std::int64_t numberOfPulses_ = 0;
    std::int64_t lastNumberOfPulses_ = 0;
    double startTime_ = 0.0;
    double previousTime_ = 0.0;
    double dt_ = 0.0;
    std::int64_t ticksElapsed_ = 0;
    std::int64_t tickResolution_ = 1;
    bool isPaused_ = true;
};

}  // namespace doveded
