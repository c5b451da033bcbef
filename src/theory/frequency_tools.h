#pragma once

#include <cstdint>
#include <functional>

namespace doveded {

// Conversions between note numbers and frequencies around the reference pitch of A4.
// The reference comes from a process-wide provider (the settings' reference frequency, set by
// the hub) and is read at every call; it is 440 Hz until a provider is set. Each operation also
// has a form that takes the reference explicitly. Frequencies that are not positive, and
// results that do not fit, give 0 instead of undefined conversions.
class FrequencyTools {
  public:
    using ReferenceProvider = std::function<double()>;
    // An empty provider restores 440 Hz. `owner` identifies who set it, so that an owner that
    // goes away can take back its own provider without removing a newer one.
    static void setReferenceFrequencyProvider(ReferenceProvider provider,
                                              const void* owner = nullptr);
    static void clearReferenceFrequencyProvider(const void* owner);
    static double referenceFrequency();

    static double frequencyForMidiNote(int note);
    static double frequencyForMidiNote(int note, double reference);
    static double frequencyForNoteRelativeToA4(int semitones);
    static double frequencyForNoteRelativeToA4(int semitones, double reference);
    static int semiTonesFromA4(double frequency);
    static int semiTonesFromA4(double frequency, double reference);
    static std::int16_t midiNoteForFrequency(double frequency);
    static std::int16_t midiNoteForFrequency(double frequency, double reference);
    static int octavesFromA4(double frequency);
    static int octavesFromA4(double frequency, double reference);
    static int centsFromA4(double frequency);
    static int centsFromA4(double frequency, double reference);
    static int centsFromReference(double frequency, double referenceFrequency);
    // The octave number changes at the reference and each doubling of it, not at C.
    static std::int16_t octave(double frequency);
    static std::int16_t octave(double frequency, double reference);
};

}  // namespace doveded
