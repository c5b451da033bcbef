#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/notification_center.h"
#include "tuner/tuner_instrument.h"

namespace doveded {

// The tuner face as a model a view binds to: a needle over an arc, two tuning lights, the note,
// octave, string and frequency labels, the instrument's icon and the reference pitch.
class InstrumentTunerView {
  public:
    // The needle turns 0.9° per cent, up to ±45°; the lights turn green within ±3 cents.
    static constexpr double kDegreesPerCent = 0.9;
    static constexpr double kMaxNeedleDegrees = 45.0;
    static constexpr float kInTuneCents = 3.0f;
    // Deviations below this hide the needle and the lights.
    static constexpr float kHiddenBelowCents = -99.0f;

    // reference: the reference pitch of A4 in use, read whenever a frequency is shown.
    InstrumentTunerView(NotificationCenter& notifications, std::function<double()> reference,
                        TunerInstrument instrument);

    // Deviation in cents. A value equal to the one shown changes nothing, unless clear() has
    // hidden the lights since.
    void setValue(float cents);
    void setNote(const std::string& note);
    // The octave number, or nothing to leave the label empty.
    void setOctave(std::optional<int> octave);
    // The frequency label, and the string label of the open string nearest to it.
    void setFrequency(float hz);
    void setInstrument(TunerInstrument instrument);
    // Octave and note forgotten, lights hidden, needle to the centre; posts "clearTuner".
    void clear();
    // No sound to read: needle to the centre, both lights dark and hidden, so that an idle
    // tuner never looks in tune. The next reading is drawn whatever its value.
    void rest();

    float value() const { return value_; }
    const std::string& note() const { return note_; }
    std::optional<int> octave() const { return octave_; }
    float frequency() const { return frequency_; }
    const TunerInstrument& instrument() const { return instrument_; }

    const std::string& noteLabel() const { return noteLabel_; }
    const std::string& octaveLabel() const { return octaveLabel_; }
    const std::string& stringLabel() const { return stringLabel_; }
    const std::string& freqLabel() const { return freqLabel_; }
    // The reference pitch as "%3.1f Hz", and the ends of the arc.
    std::string referenceLabel() const;
    static constexpr const char* kLowEndLabel = "-50";
    static constexpr const char* kHighEndLabel = "+50";
    // The instrument's icon image name.
    const std::string& instrumentIcon() const { return instrument_.icon; }

    bool needleVisible() const { return needleVisible_; }
    // Degrees from upright, clockwise positive (sharp).
    double needleAngle() const { return needleAngle_; }
    bool lightsVisible() const { return lightsVisible_; }
    const std::string& upImage() const { return upImage_; }
    const std::string& downImage() const { return downImage_; }

    // Told after every change that a view would redraw.
    void setChangedHook(std::function<void()> hook) { changed_ = std::move(hook); }

  private:
    void setupLayerTree();
    void changed() const;

    NotificationCenter& notifications_;
    std::function<double()> reference_;
    TunerInstrument instrument_;

    float value_ = 0.0f;
    bool valueOnShow_ = true;
    std::string note_;
    std::optional<int> octave_;
    float frequency_ = 0.0f;

    std::string noteLabel_;
    std::string octaveLabel_;
    std::string stringLabel_;
    std::string freqLabel_;
    bool needleVisible_ = true;
    double needleAngle_ = 0.0;
    bool lightsVisible_ = true;
    std::string upImage_;
    std::string downImage_;
    std::function<void()> changed_;
};

}  // namespace doveded
