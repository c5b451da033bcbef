/*
 * Keeps the tuner face as plain values and label strings for a view to read. setValue derives the
 * needle angle and the light images from a deviation in cents, and setFrequency derives the
 * frequency and string labels, reading the reference pitch through a callback each time so that a
 * changed setting shows at the next reading. Every setter ends in changed(), which calls the
 * view's hook if one is set. rest() and clear() return the face to an idle look; clear() also
 * posts "clearTuner" so that the figure plot resets along with the face.
 */
#include "screens/tuner/instrument_tuner_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "platform/notification_names.h"
#include "theory/frequency_tools.h"

namespace doveded {

namespace {

std::string format(const char* pattern, double value) {
    char buffer[64];
    // snprintf truncates to 63 characters and always terminates the buffer.
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

}  // namespace

InstrumentTunerView::InstrumentTunerView(NotificationCenter& notifications,
                                         std::function<double()> reference,
                                         TunerInstrument instrument)
    : notifications_(notifications),
      reference_(std::move(reference)),
      instrument_(std::move(instrument)) {
    // clear() runs here, so "clearTuner" is already posted during construction.
    setupLayerTree();
}

void InstrumentTunerView::setupLayerTree() {
    noteLabel_ = "TUNE";
    // value_ starts at 0 and counts as shown, so the setValue(0) inside clear() returns early and
    // a fresh face keeps the needle at −45° until the first reading.
    needleAngle_ = -kMaxNeedleDegrees;
    needleVisible_ = true;
    upImage_ = "upLedOff";
    downImage_ = "downLedOff";
    lightsVisible_ = true;
    clear();
}

void InstrumentTunerView::setValue(float cents) {
    // NaN never equals itself, so a NaN is always handled.
    if (cents == value_ && valueOnShow_) return;
    value_ = cents;
    valueOnShow_ = true;
    // NaN or anything below −99 cents hides both the needle and the lights.
    if (std::isnan(cents) || cents < kHiddenBelowCents) {
        needleVisible_ = false;
        lightsVisible_ = false;
    } else {
        needleVisible_ = true;
        // Example: +20 cents gives 18°; +60 cents gives 54°, clamped to 45°.
        needleAngle_ = std::clamp(static_cast<double>(cents) * kDegreesPerCent, -kMaxNeedleDegrees,
                                  kMaxNeedleDegrees);
        lightsVisible_ = true;
        // Only strictly beyond ±3 cents turns a light red; exactly ±3 counts as in tune.
        if (cents > kInTuneCents) {
            downImage_ = "downLedRed";
            upImage_ = "upLedOff";
        } else if (cents < -kInTuneCents) {
            downImage_ = "downLedOff";
            upImage_ = "upLedRed";
        } else {
            downImage_ = "downLedGreen";
            upImage_ = "upLedGreen";
        }
    }
    changed();
}

void InstrumentTunerView::setNote(const std::string& note) {
    note_ = note;
    // The stored note always follows; only the label change is skipped when the text is equal.
    if (noteLabel_ == note) return;
    noteLabel_ = note;
    changed();
}

void InstrumentTunerView::setOctave(std::optional<int> octave) {
    octave_ = octave;
    // Without a value the label is empty.
    octaveLabel_ = octave ? "Octave " + std::to_string(*octave) : std::string();
    changed();
}

void InstrumentTunerView::setFrequency(float hz) {
    frequency_ = hz;
    freqLabel_ = format("%3.1f Hz", static_cast<double>(hz));
    const int note = FrequencyTools::midiNoteForFrequency(hz, reference_());
    const int string = instrument_.openStringNumberForMIDINote(note);
    // No string label when the instrument returns 0 or less for the note.
    stringLabel_ = string > 0 ? "String " + std::to_string(string) : std::string();
    changed();
}

void InstrumentTunerView::setInstrument(TunerInstrument instrument) {
    instrument_ = std::move(instrument);
    changed();
}

void InstrumentTunerView::clear() {
    // Only the fields: the labels keep their text until the next reading or clearing, so that
    // a fresh face still says "TUNE".
    octave_.reset();
    note_.clear();
    rest();
    notifications_.post(kClearTuner);
}

void InstrumentTunerView::rest() {
    // This may return early when the value is already 0 and on show, so the lights are set off
    // explicitly below.
    setValue(0.0f);
    lightsVisible_ = false;
    upImage_ = "upLedOff";
    downImage_ = "downLedOff";
    // Whatever comes next is drawn, even a value equal to the last one (an in-tune 0 after a
    // rest must light the lights).
    valueOnShow_ = false;
    changed();
}

std::string InstrumentTunerView::referenceLabel() const {
    return format("%3.1f Hz", reference_());
}

void InstrumentTunerView::changed() const {
    if (changed_) changed_();
}

}  // namespace doveded
