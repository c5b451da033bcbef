/*
 * Converts between frequencies and note numbers, semitones, cents and octaves, measured from a
 * reference pitch for A4. The reference comes from a process-wide provider callback guarded by a
 * mutex, together with the owner pointer that installed it; without a provider it is 440 Hz. Each
 * one-argument conversion fetches that reference and passes it to its two-argument form. Ratios go
 * through log2Ratio, which yields NaN for non-positive input, and toInt turns NaN or out-of-range
 * results into 0.
 */
#include "theory/frequency_tools.h"

#include <cmath>
#include <limits>
#include <mutex>

namespace doveded {

namespace {

// Function-local statics are built on first use, so the provider state exists before any caller
// reaches it.
std::mutex& providerMutex() {
    static std::mutex m;
    return m;
}

FrequencyTools::ReferenceProvider& provider() {
    static FrequencyTools::ReferenceProvider p;
    return p;
}

const void*& providerOwner() {
    static const void* owner = nullptr;
    return owner;
}

// The exponent is formed in single precision, as the pitch arithmetic always has been, so
// frequencies match the tuner's expectations to the last digit.
double twoToTwelfths(int semitones) {
    const float exponent = static_cast<float>(semitones) * (1.0f / 12.0f);
    return std::pow(2.0, static_cast<double>(exponent));
}

// Converts a real result to an integer, 0 when it is not a number or does not fit.
template <typename Int>
Int toInt(double x) {
    if (!std::isfinite(x)) return 0;
    if (x < static_cast<double>(std::numeric_limits<Int>::min()) ||
        x > static_cast<double>(std::numeric_limits<Int>::max()))
        return 0;
    return static_cast<Int>(x);
}

double log2Ratio(double f, double g) {
    // The negated comparisons also catch NaN inputs; the NaN result then becomes 0 in toInt.
    if (!(f > 0) || !(g > 0)) return std::numeric_limits<double>::quiet_NaN();
    return std::log2(f / g);
}

}  // namespace

void FrequencyTools::setReferenceFrequencyProvider(ReferenceProvider p, const void* owner) {
    std::lock_guard lock(providerMutex());
    provider() = std::move(p);
    providerOwner() = owner;
}

void FrequencyTools::clearReferenceFrequencyProvider(const void* owner) {
    std::lock_guard lock(providerMutex());
    // A stale owner cannot remove a provider that a later caller installed.
    if (providerOwner() != owner) return;
    provider() = nullptr;
    providerOwner() = nullptr;
}

double FrequencyTools::referenceFrequency() {
    ReferenceProvider p;
    {
        std::lock_guard lock(providerMutex());
        // The provider is copied under the lock and called after releasing it, so it can run
        // without holding the mutex.
        p = provider();
    }
    return p ? p() : 440.0;
}

double FrequencyTools::frequencyForMidiNote(int note) {
    return frequencyForMidiNote(note, referenceFrequency());
}
double FrequencyTools::frequencyForMidiNote(int note, double reference) {
    // MIDI note 69 is A4: note 81 gives 2^1 × 440 = 880 Hz.
    return twoToTwelfths(note - 69) * reference;
}

double FrequencyTools::frequencyForNoteRelativeToA4(int semitones) {
    return frequencyForNoteRelativeToA4(semitones, referenceFrequency());
}
double FrequencyTools::frequencyForNoteRelativeToA4(int semitones, double reference) {
    return twoToTwelfths(semitones) * reference;
}

int FrequencyTools::semiTonesFromA4(double frequency) {
    return semiTonesFromA4(frequency, referenceFrequency());
}
int FrequencyTools::semiTonesFromA4(double frequency, double reference) {
    // Rounds to the nearest semitone: 466 Hz against 440 gives 12 × 0.0831 ≈ 0.997, so 1.
    return toInt<int>(std::round(12.0 * log2Ratio(frequency, reference)));
}

std::int16_t FrequencyTools::midiNoteForFrequency(double frequency) {
    return midiNoteForFrequency(frequency, referenceFrequency());
}
std::int16_t FrequencyTools::midiNoteForFrequency(double frequency, double reference) {
    const double semis = std::round(12.0 * log2Ratio(frequency, reference));
    // 220 Hz against 440 gives −12 semitones, so note 57.
    return toInt<std::int16_t>(semis + 69);
}

int FrequencyTools::octavesFromA4(double frequency) {
    return octavesFromA4(frequency, referenceFrequency());
}
int FrequencyTools::octavesFromA4(double frequency, double reference) {
    // Truncates toward zero, so 660 Hz (log2 ≈ 0.585) and 300 Hz (≈ −0.55) both give 0.
    return toInt<int>(std::trunc(log2Ratio(frequency, reference)));
}

int FrequencyTools::centsFromA4(double frequency) {
    return centsFromA4(frequency, referenceFrequency());
}
int FrequencyTools::centsFromA4(double frequency, double reference) {
    return centsFromReference(frequency, reference);
}

int FrequencyTools::centsFromReference(double frequency, double referenceFrequency) {
    // Truncation drops partial cents: a ratio worth 99.9 cents gives 99.
    return toInt<int>(std::trunc(1200.0 * log2Ratio(frequency, referenceFrequency)));
}

std::int16_t FrequencyTools::octave(double frequency) {
    return octave(frequency, referenceFrequency());
}
std::int16_t FrequencyTools::octave(double frequency, double reference) {
    // With reference 440, 600 Hz gives round(−0.447 + 0.5) = 0, so octave 4; 880 Hz gives
    // round(−0.5) = −1, so octave 5.
    const double r = std::round(log2Ratio(reference, frequency) + 0.5);
    return toInt<std::int16_t>(4.0 - r);
}

}  // namespace doveded
