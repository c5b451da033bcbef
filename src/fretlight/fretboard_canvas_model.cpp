/*
 * Runs the canvas's animations on the guitar and the screen's fretboard: painting by touch,
 * Conway's game of life, a zig-zag wave and standing or scrolling text. Each animation step is a
 * one-shot timer on the host's main queue that paints one frame through FretLight, sends it and
 * posts the next step, so stopping means clearing the running flags and cancelling the timers
 * listed in animatingThreads_. A speed of 0 parks the animation (heldWave_ or lifeHeld_) instead
 * of posting, and the speed setters resume it. Button handlers call stop() first, so starting one
 * animation ends any other.
 */
#include "fretlight/fretboard_canvas_model.h"

#include <algorithm>
#include <cstdio>
#include <random>

namespace doveded {

FretboardCanvasModel::FretboardCanvasModel(FretlightHost& host, FretLight& fretlight,
                                           RandomSource random)
    : host_(host), fretlight_(fretlight), random_(std::move(random)) {
    // With no source given, an mt19937 seeded from random_device is used; the engine sits in a
    // shared_ptr so every copy of the lambda advances the same engine.
    if (!random_) {
        auto engine = std::make_shared<std::mt19937>(std::random_device{}());
        random_ = [engine] { return static_cast<std::uint32_t>((*engine)()); };
    }
}

// Cancels pending steps so no queued task runs on this object after it is gone.
FretboardCanvasModel::~FretboardCanvasModel() {
    clearTimers();
}

// ---------------------------------------------------------------- entering and leaving

void FretboardCanvasModel::enter() {
    fretlight_.clearAndSend();
}

void FretboardCanvasModel::leave() {
    // Stopping first means no pending step can repaint the guitar after it has been cleared.
    stop();
    fretlight_.clearAndSend();
    clearAll();
}

// ---------------------------------------------------------------- helpers

void FretboardCanvasModel::clearMarks() {
    if (marks_) marks_->clearMarks();
}

void FretboardCanvasModel::mark(int string, int fret, bool lit) {
    if (marks_) marks_->setFretButtonState(string, fret, lit);
}

void FretboardCanvasModel::resetButtonStates() {
    if (onButtonStates_) onButtonStates_();
}

// The timer id lives in a shared_ptr because the task must remove its own id from the list, and
// the id is known only once postAfter returns; the task reads *id when it fires, drops it from the
// list, then runs.
void FretboardCanvasModel::addTimer(double seconds, std::function<void()> task) {
    auto id = std::make_shared<TimerId>(kNoTimer);
    *id = host_.queueMain().postAfter(seconds, [this, id, task = std::move(task)] {
        {
            std::lock_guard lock(timersMutex_);
            std::erase(animatingThreads_, *id);
        }
        task();
    });
    std::lock_guard lock(timersMutex_);
    animatingThreads_.push_back(*id);
}

// The list is emptied under the lock and the cancel calls are made outside it, so the queue is
// never called while timersMutex_ is held.
void FretboardCanvasModel::clearTimers() {
    std::vector<TimerId> timers;
    {
        std::lock_guard lock(timersMutex_);
        timers.swap(animatingThreads_);
    }
    for (TimerId t : timers) host_.queueMain().cancel(t);
}

std::size_t FretboardCanvasModel::pendingTimers() const {
    std::lock_guard lock(timersMutex_);
    return animatingThreads_.size();
}

// "%1.0f" rounds to a whole number, so 4.6 gives "5 FPS".
std::string FretboardCanvasModel::speedText(double speed) {
    char text[32];
    std::snprintf(text, sizeof text, "%1.0f FPS", speed);
    return text;
}

// ---------------------------------------------------------------- painting by touch

void FretboardCanvasModel::touch(int string, int fret) {
    // Three cases: a flashing root (state 3) stops flashing, a lit light goes off, and a dark one
    // lights with onLEDState_ (1 steady, 3 root). The screen mark follows each case.
    if (fretlight_.lightState(string, fret) == 3) {
        fretlight_.removeFlashingLED(string, fret);
        mark(string, fret, false);
    } else if (fretlight_.isLit(string, fret)) {
        fretlight_.setLED(LedAction::Off, string, fret);
        mark(string, fret, false);
    } else {
        fretlight_.setLED(static_cast<LedAction>(onLEDState_), string, fret);
        mark(string, fret, true);
    }
    // With the guitar disabled, the change stays in FretLight's frames and goes out with the next
    // send.
    if (host_.fretlightEnabled()) fretlight_.sendCurrentSetting();
}

void FretboardCanvasModel::flashButtonPushed() {
    // Toggles the paint mode between steady (1) and flashing root (3).
    onLEDState_ = onLEDState_ == 3 ? 1 : 3;
    resetButtonStates();
}

// ---------------------------------------------------------------- game of life

void FretboardCanvasModel::lifeButtonPushed() {
    // A second push ends the game and darkens the guitar; a first push ends any other animation
    // and starts a new game.
    if (lifeIsRunning_) {
        lifeIsRunning_ = false;
        stop();
        // The generation that was due would have found the game stopped and cleared the
        // guitar; do that now instead of leaving a timer behind.
        fretlight_.clearAndSend();
        return;
    }
    stop();
    startLife();
    resetButtonStates();
}

void FretboardCanvasModel::startLife() {
    lifeIsRunning_ = true;
    for (auto& column : grid_)
        for (auto& cell : column) cell = (random_() & 3u) == 0 ? 1 : 0;
    paintLife();
    fretlight_.sendCurrentSetting();
    // paintLife may already have stopped the game when no cell is alive; updateLife then clears
    // the guitar instead of scheduling.
    updateLife();
}

// The board wraps at both edges. For example, at fret 0 the offset -1 gives (0 - 1 + 21) % 21 =
// 20. A live cell survives with 2 or 3 live neighbours and a dead cell is born with exactly 3, so
// a live cell with one neighbour dies.
FretboardCanvasModel::LifeGrid FretboardCanvasModel::nextGeneration(const LifeGrid& grid) {
    LifeGrid next{};
    for (int f = 0; f < kLifeFrets; ++f) {
        for (int s = 0; s < kLifeStrings; ++s) {
            int neighbours = 0;
            for (int df = -1; df <= 1; ++df) {
                for (int ds = -1; ds <= 1; ++ds) {
                    if (df == 0 && ds == 0) continue;
                    const int nf = (f + df + kLifeFrets) % kLifeFrets;
                    const int ns = (s + ds + kLifeStrings) % kLifeStrings;
                    neighbours += grid[static_cast<std::size_t>(nf)][static_cast<std::size_t>(ns)];
                }
            }
            const bool alive = grid[static_cast<std::size_t>(f)][static_cast<std::size_t>(s)] != 0;
            next[static_cast<std::size_t>(f)][static_cast<std::size_t>(s)] =
                (alive && (neighbours == 2 || neighbours == 3)) || (!alive && neighbours == 3);
        }
    }
    return next;
}

void FretboardCanvasModel::updateLife() {
    // The grid is small enough (126 cells) to step on the main thread between paints, so a
    // generation is always painted before the next one is computed.
    grid_ = nextGeneration(grid_);
    paintLife();
    if (lifeIsRunning_)
        scheduleLife();
    else
        fretlight_.clearAndSend();
}

// Speed 0 parks the game with lifeHeld_ for setLifeSpeed to resume. Otherwise the delay is 1/speed
// seconds, 0.2 s at the default 5.
void FretboardCanvasModel::scheduleLife() {
    if (lifeSpeed_ <= 0) {
        lifeHeld_ = true;
        return;
    }
    addTimer(1.0 / lifeSpeed_, [this] { updateLife(); });
}

// Every cell of the 21 by 6 grid is written, so no light from the previous generation survives. An
// empty grid ends the game and refreshes the buttons.
void FretboardCanvasModel::paintLife() {
    fretlight_.clearData();
    bool anyAlive = false;
    for (int f = 0; f < kLifeFrets; ++f) {
        for (int s = 0; s < kLifeStrings; ++s) {
            const bool alive = grid_[static_cast<std::size_t>(f)][static_cast<std::size_t>(s)] != 0;
            anyAlive = anyAlive || alive;
            mark(s, f, alive);
            fretlight_.setLED(alive ? LedAction::On : LedAction::Off, s, f);
        }
    }
    fretlight_.sendCurrentSetting();
    if (!anyAlive) {
        lifeIsRunning_ = false;
        resetButtonStates();
    }
}

// ---------------------------------------------------------------- waves

void FretboardCanvasModel::sineButtonPushed() {
    // A second push stops the wave and clears the guitar and screen.
    const bool wasRunning = sineRunning_;
    stop();
    if (wasRunning) {
        clearAll();
        return;
    }
    sineRunning_ = true;
    auto settings = std::make_shared<LEDAnimationSettings>();
    settings->delay = waveSpeed_;
    scheduleLEDAnimation(settings);
    resetButtonStates();
}

// Unlike the plain wave, a second push only stops, leaving the last frame lit.
void FretboardCanvasModel::sineInverseButtonPushed() {
    const bool wasRunning = sineInverseRunning_;
    stop();
    if (wasRunning) return;
    sineInverseRunning_ = true;
    auto settings = std::make_shared<LEDAnimationSettings>();
    settings->delay = waveSpeed_;
    settings->inverse = true;
    scheduleLEDAnimation(settings);
    resetButtonStates();
}

void FretboardCanvasModel::scheduleLEDAnimation(std::shared_ptr<LEDAnimationSettings> settings) {
    // Speed 0 parks the settings in heldWave_ for setWaveSpeed to resume.
    if (waveSpeed_ <= 0) {
        heldWave_ = std::move(settings);
        return;
    }
    const float period = 1.0f / static_cast<float>(waveSpeed_);
    addTimer(period, [this, settings] { animationLEDs(settings); });
}

// The offset advances one fret per frame, modulo 22, so the pattern shifts along the neck and
// repeats every 22 frames.
void FretboardCanvasModel::animationLEDs(const std::shared_ptr<LEDAnimationSettings>& settings) {
    settings->delay = waveSpeed_;
    if (sineInverseRunning_) {
        settings->inverse = true;
        fretlight_.clearDataToOn();
    } else {
        fretlight_.clearData();
    }
    sinGenerator(*settings);
    fretlight_.sendCurrentSetting();
    settings->offset = (settings->offset + 1) % kWaveFrets;
    scheduleLEDAnimation(settings);
}

// wavePosition_ carries over between frames while direction restarts upward each call. From 0 the
// strings run 1,2,3,4,5,4,3,2,1,0,1,... along the 22 frets, turning at 5 and at 0.
void FretboardCanvasModel::sinGenerator(const LEDAnimationSettings& settings) {
    clearMarks();
    LedAction action = LedAction::On;
    if (settings.inverse) {
        fretlight_.clearDataToOn();
        action = LedAction::Off;
        // The board shows the guitar's picture: lit all over, the wave's points dark.
        for (int s = 0; s < kLifeStrings; ++s)
            for (int f = 0; f < kWaveFrets; ++f) mark(s, f, true);
    }
    int direction = 1;
    for (int i = 0; i < kWaveFrets; ++i) {
        wavePosition_ += direction;
        const int fret = (i + settings.offset) % kWaveFrets;
        mark(wavePosition_, fret, !settings.inverse);
        fretlight_.setLED(action, wavePosition_, fret);
        if (wavePosition_ == 5)
            direction = -1;
        else if (wavePosition_ == 0)
            direction = 1;
    }
}

// ---------------------------------------------------------------- text

void FretboardCanvasModel::sendTextButtonPushed(const std::string& text) {
    stop();
    fretlight_.clearData();
    fretlight_.showText(text);
    fretlight_.sendCurrentSetting();
}

// A second push only stops the scroll. The step delay is 1000/speed ms, 200 ms at speed 5; speed 0
// passes a delay of 0.
void FretboardCanvasModel::scrollTextButtonPushed(const std::string& text) {
    const bool wasScrolling = textScrolling_;
    stop();
    if (wasScrolling) return;
    textScrolling_ = true;
    fretlight_.clearData();
    fretlight_.animateText(text, scrollSpeed_ > 0 ? 1000 / scrollSpeed_ : 0);
    fretlight_.sendCurrentSetting();
    resetButtonStates();
}

// ---------------------------------------------------------------- control

void FretboardCanvasModel::stop() {
    // Resets every running flag and parked state, then cancels timers and the FretLight scroll;
    // the pictures on the guitar and screen are left as they are.
    lifeIsRunning_ = false;
    sineRunning_ = false;
    sineInverseRunning_ = false;
    textScrolling_ = false;
    heldWave_.reset();
    lifeHeld_ = false;
    clearTimers();
    fretlight_.stopScrolling();
    resetButtonStates();
}

void FretboardCanvasModel::clearAll() {
    clearMarks();
    clearTimers();
    fretlight_.clearAndSend();
}

// Clears before stopping, so the button states are reported after the board is already dark.
void FretboardCanvasModel::refresh() {
    clearAll();
    stop();
}

// ---------------------------------------------------------------- speeds

void FretboardCanvasModel::setWaveSpeed(std::int16_t speed) {
    // Negative speeds become 0. A parked wave resumes only if one of the wave flags is still set,
    // so one parked before a stop() stays dropped.
    waveSpeed_ = std::max<std::int16_t>(speed, 0);
    if (waveSpeed_ > 0 && heldWave_ && (sineRunning_ || sineInverseRunning_)) {
        auto held = std::move(heldWave_);
        heldWave_.reset();
        scheduleLEDAnimation(std::move(held));
    }
}

// Integer division gives the delay, so speed 3 gives 333 ms.
void FretboardCanvasModel::setScrollSpeed(std::int16_t speed) {
    scrollSpeed_ = std::max<std::int16_t>(speed, 0);
    // A running scroll takes the new speed from its next step on.
    if (textScrolling_ && scrollSpeed_ > 0)
        fretlight_.setAnimationDelayMS(static_cast<std::int16_t>(1000 / scrollSpeed_));
}

// Negative speeds become 0; a parked game resumes only while it is still marked running.
void FretboardCanvasModel::setLifeSpeed(int speed) {
    lifeSpeed_ = std::max(speed, 0);
    if (lifeSpeed_ > 0 && lifeHeld_ && lifeIsRunning_) {
        lifeHeld_ = false;
        scheduleLife();
    }
}

}  // namespace doveded
