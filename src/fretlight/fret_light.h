#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fretlight/fretlight_host.h"
#include "fretlight/light_frame.h"
#include "tuner/circular_buffer.h"

namespace doveded {

// What a light change does: 0 off, 1 on, 2 toggle, 3 root note (flashes when the setting
// "flashFretlightRootNotes" is on, else lights steadily).
enum class LedAction : int { Off = 0, On = 1, Toggle = 2, RootNote = 3 };

// The screen's fretboard, which shows the same marks as the guitar while text is drawn or the
// canvas paints. Optional: without one only the guitar changes.
class FretboardMarks {
  public:
    virtual ~FretboardMarks() = default;
    virtual void clearMarks() = 0;
    virtual void setFretButtonState(int string, int fret, bool lit) = 0;
};

class FretLight;

struct FlashingLED {
    std::uint8_t fret = 0;
    std::uint8_t string = 0;
    bool ledOn = false;
    bool remove = false;  // leaves the group at its next toggle
};

// Lights that flash together: lit for onDuration, dark for offDuration, toggled on display
// ticks while running and while a guitar is wanted.
class FretLightLEDFlashGroup {
  public:
    FretLightLEDFlashGroup(FretLight& owner, double onDuration, double offDuration);
    ~FretLightLEDFlashGroup();
    FretLightLEDFlashGroup(const FretLightLEDFlashGroup&) = delete;
    FretLightLEDFlashGroup& operator=(const FretLightLEDFlashGroup&) = delete;

    void addLed(std::uint8_t string, std::uint8_t fret);
    // Marks the light for removal at the next toggle and turns it off now.
    void removeLed(std::uint8_t string, std::uint8_t fret);
    void tickEvent();
    void flashLEDs();
    void clearList();
    void stop();

    bool running() const { return running_; }
    void setRunning(bool running) { running_ = running; }
    bool on() const { return on_; }
    double onDuration() const { return onDuration_; }
    double offDuration() const { return offDuration_; }
    std::vector<FlashingLED> leds() const;

  private:
    FretLight& owner_;
    const double onDuration_;
    const double offDuration_;
    mutable std::mutex listMutex_;
    std::vector<FlashingLED> ledList_;
    std::optional<double> lastFlashed_;  // nothing until the first toggle
    bool running_ = false;
    bool on_ = false;
};

// One scrolling text: the column where drawing starts and the first character drawn.
struct TextAnimationData {
    std::string text;
    std::int64_t fret = 21;
    std::int64_t textOffset = 0;
};

// The picture the guitar should show, as three 8-byte frames (frets 0-7, 8-15, 16-21), with
// the send queue drained one frame per display tick, root-note flashing, and text standing or
// scrolling in the guitar's 3-column font. Main thread, except the send step, which runs on
// the hub's note-play queue.
class FretLight {
  public:
    static constexpr std::size_t kSendQueueCapacity = 10;
    static constexpr double kRootFlashOn = 0.4;
    static constexpr double kRootFlashOff = 0.2;

    explicit FretLight(FretlightHost& host);
    ~FretLight();
    FretLight(const FretLight&) = delete;
    FretLight& operator=(const FretLight&) = delete;

    // --- lights (nothing is sent until sendCurrentSetting)
    void setLED(LedAction action, int string, int fret);
    void setBinary(LedAction action, int byteIndex, int bitIndex, int fret);
    int getBinaryState(int byteIndex, int bitIndex, int fret) const;
    // 0, 1 or 2: the frame of the fret.
    static int getBank(int fret);

    // --- sending
    // Queues every changed frame, bank 1 first.
    void sendCurrentSetting();
    // Queues the frame while a guitar is wanted; drops it otherwise.
    void queueFretLightData(FrameReference frame);
    // One display tick: at most one queued frame, the newest, goes to the link.
    void tickEvent();

    // --- clearing
    void clearData();
    void clearDataToOn();
    void clearAndSend();
    void clearSchedulers();
    void clearTimers();

    // --- flashing
    void addFlashingLED(int string, int fret);
    void removeFlashingLED(int string, int fret);
    void addFlashingLEDGroup(FretLightLEDFlashGroup& group);
    void removeFlashingLEDGroup(FretLightLEDFlashGroup& group);
    void setFlashState(bool running);
    // The group for these durations, made on first request and kept.
    FretLightLEDFlashGroup& getFlashGroup(double onDuration, double offDuration);
    const std::vector<FretLightLEDFlashGroup*>& flashingLedGroups() const {
        return flashingLedGroups_;
    }
    // 3 while the light (unmirrored string 0-11, fret 0-23) flashes as a root note, else 0.
    int lightState(int string, int fret) const;

    // --- text
    void showText(std::string_view text);
    void showText(std::string_view text, std::int64_t column, std::int64_t index);
    void animateText(std::string_view text, int delayMs);
    void scheduleTextScroll(std::shared_ptr<TextAnimationData> data, int delayMs);
    void showScheduledText(TextAnimationData& data);
    void stopScrolling() { scrolling_ = false; }
    bool isScrolling() const { return scrolling_; }
    std::int16_t animationDelayMS() const { return animationDelayMS_; }
    // The delay of the steps still to come of a running scroll (0 ends it after its next step).
    void setAnimationDelayMS(std::int16_t delayMs) {
        animationDelayMS_ = std::max<std::int16_t>(delayMs, 0);
    }

    // --- diagnostics
    static std::string getDataAsString(const LightFrame::Bytes& frame);
    std::string getCurrentWorkingDataAsString(int bankIndex) const;
    std::string getCurrentWorkingDataAsString() const;

    // --- state
    bool leftHanded() const;
    LightFrame::Bytes frameBytes(int bankIndex) const { return frames_.at(bankIndex)->bytes(); }
    FrameReference frame(int bankIndex) const { return frames_.at(bankIndex); }
    bool isDirty(int bankIndex) const { return dirty_.at(bankIndex); }
    std::size_t queuedFrameCount() const;
    // Whether the light of an unmirrored string and fret is lit now.
    bool isLit(int string, int fret) const;
    void setFretboardMarks(FretboardMarks* marks) { marks_ = marks; }
    FretlightHost& host() { return host_; }

  private:
    struct SendQueue {
        std::mutex mutex;
        CircularBuffer<FrameReference> buffer{kSendQueueCapacity};
    };
    void resetFrames(bool lit);

    FretlightHost& host_;
    std::shared_ptr<SendQueue> sendQueue_ = std::make_shared<SendQueue>();
    std::array<std::shared_ptr<LightFrame>, 3> frames_;
    std::array<bool, 3> dirty_{};
    std::array<std::array<int, 24>, 12> lightStates_{};
    std::vector<FretLightLEDFlashGroup*> flashingLedGroups_;
    std::mutex registryMutex_;
    std::map<std::string, std::unique_ptr<FretLightLEDFlashGroup>> flashGroupRegistry_;
    std::mutex scrollMutex_;
    std::vector<TimerId> scrollingThreads_;
    bool scrolling_ = false;
    std::int16_t animationDelayMS_ = 0;
    FretboardMarks* marks_ = nullptr;
};

}  // namespace doveded
