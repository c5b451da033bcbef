/*
 * Gives seconds since construction from the steady clock's nanosecond count, so readings start
 * near zero and never decrease.
 */
#include "platform/clock.h"

#include <chrono>

namespace doveded {

namespace {
long long steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}  // namespace

SteadyClock::SteadyClock() : originNs_(steadyNs()) {}

double SteadyClock::now() const {
    return static_cast<double>(steadyNs() - originNs_) * 1e-9;
}

}  // namespace doveded
