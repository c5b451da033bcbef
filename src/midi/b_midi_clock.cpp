/*
 * Counts the whole pulses of elapsed clock time at the current tempo and resolution. startTime_ is
 * the time base and previousTime_ the offset of the last counted pulse from it. update() turns the
 * gap between previousTime_ and now into whole pulses and moves previousTime_ on by exactly those
 * pulses, so a leftover fraction carries into the next call. Every public method takes the mutex,
 * and the Locked helpers expect it to be held already.
 */
#include "midi/b_midi_clock.h"

#include <cmath>

namespace doveded {

namespace {
// Elapsed times are sums of floating-point steps; a pulse that has elapsed up to rounding
// counts as elapsed.
constexpr double kPulseTolerance = 1e-9;
}  // namespace

BMidiClock::BMidiClock(const Clock& clock) : clock_(clock) {
    // Leaves a new clock unpaused, since isPaused_ starts out true.
    restart();
}

void BMidiClock::restart() {
    std::lock_guard lock(mutex_);
    numberOfPulses_ = 0;
    lastNumberOfPulses_ = 0;
    isPaused_ = false;
    setupClockLocked();
}

void BMidiClock::pause() {
    std::lock_guard lock(mutex_);
    isPaused_ = true;
}

void BMidiClock::resume() {
    std::lock_guard lock(mutex_);
    isPaused_ = false;
    setupClockLocked();
}

void BMidiClock::setupClock() {
    std::lock_guard lock(mutex_);
    setupClockLocked();
}

void BMidiClock::setupClockLocked() {
    startTime_ = clock_.now();
    previousTime_ = 0.0;
    lastNumberOfPulses_ = 0;
}

void BMidiClock::setBPM(double bpm) {
    std::lock_guard lock(mutex_);
    // Zero, negative, NaN and infinite tempos are ignored, which keeps tickDuration_ finite and
    // positive.
    if (!(bpm > 0.0) || !std::isfinite(bpm)) return;
    bpm_ = bpm;
    recomputeTickDurationLocked();
}

void BMidiClock::setPPQN(std::int64_t ppqn) {
    std::lock_guard lock(mutex_);
    if (ppqn <= 0) return;
    ppqn_ = ppqn;
    recomputeTickDurationLocked();
}

void BMidiClock::recomputeTickDurationLocked() {
    // E.g. 120 BPM at 96 PPQN: 60 / 11520 = 1/192 s per pulse.
    tickDuration_ = 60.0 / (bpm_ * static_cast<double>(ppqn_));
}

void BMidiClock::setPulses(std::int64_t pulses) {
    std::lock_guard lock(mutex_);
    numberOfPulses_ = pulses;
    lastNumberOfPulses_ = pulses;
    // Counting restarts from now, so time before the jump is not counted again after it.
    previousTime_ = clock_.now() - startTime_;
}

std::int64_t BMidiClock::update() {
    std::lock_guard lock(mutex_);
    if (isPaused_) return 0;
    const double elapsed = clock_.now() - startTime_;
    dt_ = elapsed - previousTime_;
    // Three pulses' worth of summed float steps that come out at 2.9999999999 still count as 3.
    const double pulses = dt_ / tickDuration_ + kPulseTolerance;
    // Less than a pulse counts nothing, and previousTime_ and lastNumberOfPulses_ stay as they
    // are.
    if (pulses < 1.0) return numberOfPulses_;
    const auto n = static_cast<std::int64_t>(std::floor(pulses));
    ticksElapsed_ += n;
    lastNumberOfPulses_ = numberOfPulses_;
    numberOfPulses_ += n;
    // Advancing by whole pulses rather than to elapsed keeps the fraction: with a dt of 0.013 s at
    // 1/192 s per pulse, 2 pulses are counted and about 0.0026 s is left for the next update.
    previousTime_ += static_cast<double>(n) * tickDuration_;
    return numberOfPulses_;
}

std::int64_t BMidiClock::numberOfPulses() const {
    std::lock_guard lock(mutex_);
    return numberOfPulses_;
}

std::int64_t BMidiClock::lastNumberOfPulses() const {
    std::lock_guard lock(mutex_);
    return lastNumberOfPulses_;
}

double BMidiClock::playingTime() const {
    std::lock_guard lock(mutex_);
    return clock_.now() - startTime_;
}

double BMidiClock::tickDuration() const {
    std::lock_guard lock(mutex_);
    return tickDuration_;
}

double BMidiClock::BPM() const {
    std::lock_guard lock(mutex_);
    return bpm_;
}

std::int64_t BMidiClock::PPQN() const {
    std::lock_guard lock(mutex_);
    return ppqn_;
}

bool BMidiClock::isPaused() const {
    std::lock_guard lock(mutex_);
    return isPaused_;
}

double BMidiClock::dt() const {
    std::lock_guard lock(mutex_);
    return dt_;
}

std::int64_t BMidiClock::ticksElapsed() const {
    std::lock_guard lock(mutex_);
    return ticksElapsed_;
}

std::int64_t BMidiClock::tickResolution() const {
    std::lock_guard lock(mutex_);
    return tickResolution_;
}

void BMidiClock::setTickResolution(std::int64_t r) {
    std::lock_guard lock(mutex_);
    tickResolution_ = r;
}

}  // namespace doveded
