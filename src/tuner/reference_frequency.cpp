/*
 * Checks a stored A4 reference pitch against 410–470 Hz, falling back to 440 Hz with a one-time
 * warning.
 */
#include "tuner/reference_frequency.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/log.h"

namespace doveded {

bool isUsableReferenceFrequency(float stored) {
    // isfinite rejects NaN and infinities before the range test.
    return std::isfinite(stored) && stored >= kMinReferenceFrequency &&
           stored <= kMaxReferenceFrequency;
}

float usableReferenceFrequency(float stored) {
    if (isUsableReferenceFrequency(stored)) return stored;
    char text[64];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(stored));
    // Keyed, so repeated bad values are logged only the first time.
    logOnce("referenceFrequency.outOfRange", LogLevel::Warning,
            std::string("The stored reference pitch ") + text +
                " Hz is outside 410 to 470 Hz; using 440 Hz");
    return kDefaultReferenceFrequency;
}

}  // namespace doveded
