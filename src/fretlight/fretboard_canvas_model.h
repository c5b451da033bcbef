#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "fretlight/fret_light.h"
#include "fretlight/fretlight_host.h"

namespace doveded {

// One running wave: the fret shift of its next frame, its speed, and whether it draws dark
// points on a fully lit board.
struct LEDAnimationSettings {
    int offset = 0;
    int delay = 0;
    bool inverse = false;
};

// The canvas's animations on the guitar and the screen's fretboard: Conway's game of life on
// a torus of 21 frets by 6 strings, a travelling zig-zag wave (lit, or dark on a lit board),
// and text sent standing or scrolling. At most one runs at a time. Time comes only from the
// main queue's timers; every picture goes through the FretLight operations.
class FretboardCanvasModel {
  public:
    static constexpr int kLifeFrets = 21;
    static constexpr int kLifeStrings = 6;
    static constexpr int kWaveFrets = 22;
    // cell (fret, string), 1 = alive
    using LifeGrid = std::array<std::array<std::uint8_t, kLifeStrings>, kLifeFrets>;
    using RandomSource = std::function<std::uint32_t()>;

    // random: a uniform 32-bit source for the life's start (a seeded engine when empty).
    FretboardCanvasModel(FretlightHost& host, FretLight& fretlight, RandomSource random = {});
    ~FretboardCanvasModel();
    FretboardCanvasModel(const FretboardCanvasModel&) = delete;
    FretboardCanvasModel& operator=(const FretboardCanvasModel&) = delete;

    // The screen's fretboard; optional.
    void setFretboardMarks(FretboardMarks* marks) { marks_ = marks; }
    // Told whenever a running flag (and so a button's highlight) may have changed.
    void setOnButtonStatesChanged(std::function<void()> handler) {
        onButtonStates_ = std::move(handler);
    }

    // --- entering and leaving the canvas
    void enter();
    void leave();

    // --- painting by touch: lights the position with onLEDState, or turns it off when lit
    // (a flashing root stops flashing).
    void touch(int string, int fret);
    void flashButtonPushed();
    int onLEDState() const { return onLEDState_; }

    // --- game of life
    void lifeButtonPushed();
    void startLife();
    void updateLife();
    void paintLife();
    static LifeGrid nextGeneration(const LifeGrid& grid);
    const LifeGrid& lifeGrid() const { return grid_; }
    void setLifeGrid(const LifeGrid& grid) { grid_ = grid; }
    bool lifeIsRunning() const { return lifeIsRunning_; }

    // --- waves
    void sineButtonPushed();
    void sineInverseButtonPushed();
    void scheduleLEDAnimation(std::shared_ptr<LEDAnimationSettings> settings);
    // One frame, then the next is scheduled.
    void animationLEDs(const std::shared_ptr<LEDAnimationSettings>& settings);
    void sinGenerator(const LEDAnimationSettings& settings);
    bool sineRunning() const { return sineRunning_; }
    bool sineInverseRunning() const { return sineInverseRunning_; }
    int waveStringPosition() const { return wavePosition_; }

    // --- text
    void sendTextButtonPushed(const std::string& text);
    void scrollTextButtonPushed(const std::string& text);
    bool textScrolling() const { return textScrolling_; }

    // --- control
    void stop();
    void clearAll();
    void clearTimers();
    void refresh();

    // --- speeds (per second; 0 holds the animation where it is, negative counts as 0)
    std::int16_t waveSpeed() const { return waveSpeed_; }
    void setWaveSpeed(std::int16_t speed);
    std::int16_t scrollSpeed() const { return scrollSpeed_; }
    void setScrollSpeed(std::int16_t speed);
    int lifeSpeed() const { return lifeSpeed_; }
    void setLifeSpeed(int speed);
    // The text shown beside a speed slider: "5 FPS".
    static std::string speedText(double speed);
    std::size_t pendingTimers() const;

  private:
    void addTimer(double seconds, std::function<void()> task);
    void scheduleLife();
    void resetButtonStates();
    void clearMarks();
    void mark(int string, int fret, bool lit);

    FretlightHost& host_;
    FretLight& fretlight_;
    RandomSource random_;
    FretboardMarks* marks_ = nullptr;
    std::function<void()> onButtonStates_;

    bool lifeIsRunning_ = false;
    bool sineRunning_ = false;
    bool sineInverseRunning_ = false;
    bool textScrolling_ = false;
    int onLEDState_ = 1;
    std::int16_t waveSpeed_ = 5;
    std::int16_t scrollSpeed_ = 5;
    int lifeSpeed_ = 5;
    int wavePosition_ = 0;
    LifeGrid grid_{};
    // A wave held by speed 0, resumed when the speed rises.
    std::shared_ptr<LEDAnimationSettings> heldWave_;
    bool lifeHeld_ = false;

    mutable std::mutex timersMutex_;
    std::vector<TimerId> animatingThreads_;
};

}  // namespace doveded
