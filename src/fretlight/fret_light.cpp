/*
 * Keeps the guitar's lights as three shared byte frames, one per bank of eight frets, and sends
 * only the banks that changed. setLED turns a string and fret into a bank, byte and bit, rewrites
 * that frame and marks it dirty. sendCurrentSetting then queues the dirty frames, and each
 * display-timer tick hands one queued frame to the host's Bluetooth service on the play-notes
 * queue. Flash groups, owned by a registry keyed by their timings, toggle their lights on the same
 * ticks. Text is drawn from a start fret downwards and scrolled by main-queue timers whose ids are
 * kept so that clearing can cancel them.
 */
#include "fretlight/fret_light.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fretlight/fret_light_font.h"
#include "platform/notification_names.h"

namespace doveded {

namespace {
// Ticks fall on a grid of 1/60 s; without a little slack a 0.4 s wait could come out as
// 24 or 25 ticks depending on rounding.
constexpr double kTickSlack = 1e-6;
}  // namespace

// ---------------------------------------------------------------- FretLightLEDFlashGroup

FretLightLEDFlashGroup::FretLightLEDFlashGroup(FretLight& owner, double onDuration,
                                               double offDuration)
    : owner_(owner), onDuration_(onDuration), offDuration_(offDuration) {
    // The group toggles only on display-timer ticks; the destructor removes the observer so that
    // no tick reaches a freed group.
    owner_.host().platform().notifications().addObserver(
        this, kDisplayTimerTickEvent, [this](const Notification&) { tickEvent(); });
}

FretLightLEDFlashGroup::~FretLightLEDFlashGroup() {
    owner_.host().platform().notifications().removeObserver(this);
}

void FretLightLEDFlashGroup::addLed(std::uint8_t string, std::uint8_t fret) {
    {
        std::lock_guard lock(listMutex_);
        auto it = std::find_if(ledList_.begin(), ledList_.end(), [&](const FlashingLED& l) {
            return l.string == string && l.fret == fret;
        });
        if (it == ledList_.end()) {
            ledList_.push_back(FlashingLED{fret, string, false, false});
        } else {
            // Added again before its removal took effect: it stays.
            it->remove = false;
        }
    }
    running_ = true;
}

// The light is switched off and sent at once; its list entry stays, marked, until the next
// flashLEDs erases it.
void FretLightLEDFlashGroup::removeLed(std::uint8_t string, std::uint8_t fret) {
    {
        std::lock_guard lock(listMutex_);
        auto it = std::find_if(ledList_.begin(), ledList_.end(), [&](const FlashingLED& l) {
            return l.string == string && l.fret == fret && !l.remove;
        });
        if (it != ledList_.end()) it->remove = true;
        const bool anyLeft = std::any_of(ledList_.begin(), ledList_.end(),
                                         [](const FlashingLED& l) { return !l.remove; });
        if (!anyLeft) {
            // Nothing left to flash: the group stops and forgets the marked lights now, as it
            // would not toggle again to take them out.
            ledList_.clear();
            running_ = false;
        }
    }
    owner_.setLED(LedAction::Off, string, fret);
    owner_.sendCurrentSetting();
}

void FretLightLEDFlashGroup::tickEvent() {
    if (!running_ || !owner_.host().fretlightEnabled()) return;
    const double wait = on_ ? onDuration_ : offDuration_;
    const double now = owner_.host().platform().clock().now();
    // With ticks every 1/60 s, the gap measured 24 ticks after the last flash can come out a hair
    // under 0.4 s; adding 1e-6 lets it count. The first tick flashes at once.
    if (!lastFlashed_ || now - *lastFlashed_ + kTickSlack >= wait) {
        flashLEDs();
        lastFlashed_ = now;
    }
}

// Each call flips the whole group: when on_ is false every listed light is switched on, and when
// it is true they are switched off. Lights marked for removal are switched off and dropped. The
// list is copied under the lock, and the LEDs are set outside it.
void FretLightLEDFlashGroup::flashLEDs() {
    std::vector<FlashingLED> toggled, removed;
    {
        std::lock_guard lock(listMutex_);
        for (auto& l : ledList_) {
            if (l.remove) {
                removed.push_back(l);
            } else {
                l.ledOn = !on_;
                toggled.push_back(l);
            }
        }
        std::erase_if(ledList_, [](const FlashingLED& l) { return l.remove; });
    }
    for (const auto& l : toggled)
        owner_.setLED(on_ ? LedAction::Off : LedAction::On, l.string, l.fret);
    for (const auto& l : removed) owner_.setLED(LedAction::Off, l.string, l.fret);
    owner_.sendCurrentSetting();
    // on_ flips only after sending, so it tells tickEvent which wait, on or off, comes next.
    on_ = !on_;
}

// Swapping the list out under the lock empties it at once; lights are switched off and sent only
// if there were any.
void FretLightLEDFlashGroup::clearList() {
    std::vector<FlashingLED> lights;
    {
        std::lock_guard lock(listMutex_);
        lights.swap(ledList_);
    }
    if (lights.empty()) return;
    for (const auto& l : lights) owner_.setLED(LedAction::Off, l.string, l.fret);
    owner_.sendCurrentSetting();
}

void FretLightLEDFlashGroup::stop() {
    running_ = false;
    clearList();
}

std::vector<FlashingLED> FretLightLEDFlashGroup::leds() const {
    std::lock_guard lock(listMutex_);
    return ledList_;
}

// ---------------------------------------------------------------- FretLight

FretLight::FretLight(FretlightHost& host) : host_(host) {
    for (int b = 0; b < 3; ++b)
        frames_[static_cast<std::size_t>(b)] = std::make_shared<LightFrame>(LightFrame::dark(b));
    clearData();
    host_.platform().notifications().addObserver(this, kDisplayTimerTickEvent,
                                                 [this](const Notification&) { tickEvent(); });
}

// Removing the observer first stops ticks during teardown, and clearing the timers cancels scroll
// steps that still capture this object.
FretLight::~FretLight() {
    host_.platform().notifications().removeObserver(this);
    clearTimers();
    flashingLedGroups_.clear();
    std::lock_guard lock(registryMutex_);
    flashGroupRegistry_.clear();
}

bool FretLight::leftHanded() const {
    return host_.settings().leftHandedNess();
}

// Frets are clamped and grouped by eight: fret 13 falls in bank 1, and a negative fret falls in
// bank 0.
int FretLight::getBank(int fret) {
    return std::clamp(fret, 0, LightFrame::kHighestFret) / 8;
}

// A root note flashes when the setting asks for it and is otherwise lit like On. Left-handed
// mirroring swaps string 0 with string kStrings - 1 before the string is range-checked.
void FretLight::setLED(LedAction action, int string, int fret) {
    if (action == LedAction::RootNote) {
        if (host_.settings().flashFretlightRootNotes()) {
            addFlashingLED(string, fret);
            return;
        }
        action = LedAction::On;
    }
    if (fret > LightFrame::kHighestFret || fret < 0) return;
    if (leftHanded()) string = LightFrame::kStrings - 1 - string;
    if (string < 0 || string >= LightFrame::kStrings) return;
    const LightAddress a = lightAddress(string, fret);
    setBinary(action, a.byteIndex, a.bitIndex, fret);
}

void FretLight::setBinary(LedAction action, int byteIndex, int bitIndex, int fret) {
    if (fret > LightFrame::kHighestFret || fret < 0) return;
    if (byteIndex < 0 || byteIndex > 5 || bitIndex < 0 || bitIndex > 7) return;
    const auto bank = static_cast<std::size_t>(getBank(fret));
    LightFrame& frame = *frames_[bank];
    // The bytes are copied, changed and stored back as a whole.
    LightFrame::Bytes bytes = frame.bytes();
    const std::uint8_t mask = static_cast<std::uint8_t>(1u << bitIndex);
    const std::uint8_t old = bytes[static_cast<std::size_t>(byteIndex)];
    std::uint8_t next = old;
    switch (action) {
        case LedAction::On:
            next = old | mask;
            break;
        case LedAction::Off:
            next = old & static_cast<std::uint8_t>(~mask);
            break;
        case LedAction::Toggle:
            next = getBinaryState(byteIndex, bitIndex, fret)
                       ? old & static_cast<std::uint8_t>(~mask)
                       : old | mask;
            break;
        case LedAction::RootNote:
            return;  // resolved by setLED
    }
    // An unchanged byte leaves the bank clean, so repeating a command queues nothing.
    if (next == old) return;
    bytes[static_cast<std::size_t>(byteIndex)] = next;
    frame.store(bytes);
    dirty_[bank] = true;
}

int FretLight::getBinaryState(int byteIndex, int bitIndex, int fret) const {
    if (byteIndex < 0 || byteIndex > 5 || bitIndex < 0 || bitIndex > 7) return 0;
    const auto bytes = frames_[static_cast<std::size_t>(getBank(fret))]->bytes();
    return (bytes[static_cast<std::size_t>(byteIndex)] >> bitIndex) & 1;
}

bool FretLight::isLit(int string, int fret) const {
    if (fret < 0 || fret > LightFrame::kHighestFret) return false;
    if (leftHanded()) string = LightFrame::kStrings - 1 - string;
    if (string < 0 || string >= LightFrame::kStrings) return false;
    const LightAddress a = lightAddress(string, fret);
    return getBinaryState(a.byteIndex, a.bitIndex, fret) != 0;
}

// The shared frame object is queued, not a copy of its bytes, so the write sends whatever the
// frame holds when it runs. The dirty flag is cleared even if the frame was dropped because the
// link was disabled.
void FretLight::sendCurrentSetting() {
    for (std::size_t b = 0; b < 3; ++b) {
        if (!dirty_[b]) continue;
        queueFretLightData(frames_[b]);
        dirty_[b] = false;
    }
}

void FretLight::queueFretLightData(FrameReference frame) {
    if (!host_.fretlightEnabled() || !frame) return;
    std::lock_guard lock(sendQueue_->mutex);
    sendQueue_->buffer.addItem(std::move(frame));
}

std::size_t FretLight::queuedFrameCount() const {
    std::lock_guard lock(sendQueue_->mutex);
    return sendQueue_->buffer.count();
}

// Each tick passes on at most one frame. The task takes its frame under the lock when it runs and
// returns if the buffer has been emptied since this check.
void FretLight::tickEvent() {
    if (!host_.fretlightEnabled()) return;
    {
        std::lock_guard lock(sendQueue_->mutex);
        if (!sendQueue_->buffer.hasItems()) return;
    }
    // The service is looked up when the tick fires; if the host has none, the frame taken is
    // dropped.
    host_.queuePlayNotes().async([queue = sendQueue_, service = host_.leFretlightService()] {
        FrameReference frame;
        {
            std::lock_guard lock(queue->mutex);
            auto item = queue->buffer.nextItem();
            if (!item) return;
            frame = std::move(*item);
        }
        if (frame && service) service->writeFretLightData(std::move(frame));
    });
}

// Every bank is marked dirty, so the next sendCurrentSetting sends all three frames.
void FretLight::resetFrames(bool lit) {
    for (int b = 0; b < 3; ++b) {
        const auto i = static_cast<std::size_t>(b);
        frames_[i]->store(lit ? LightFrame::allLit(b) : LightFrame::dark(b));
        dirty_[i] = true;
    }
}

// Discards frames not yet written and darkens every bank; nothing is sent until
// sendCurrentSetting, as in clearAndSend.
void FretLight::clearData() {
    clearSchedulers();
    {
        std::lock_guard lock(sendQueue_->mutex);
        sendQueue_->buffer.clear();
    }
    resetFrames(false);
}

void FretLight::clearDataToOn() {
    clearSchedulers();
    {
        std::lock_guard lock(sendQueue_->mutex);
        sendQueue_->buffer.clear();
    }
    resetFrames(true);
}

void FretLight::clearAndSend() {
    clearData();
    sendCurrentSetting();
}

void FretLight::clearSchedulers() {
    clearTimers();
    for (auto& row : lightStates_) row.fill(0);
    // The list is moved out before the groups are stopped; the groups themselves stay in the
    // registry for reuse.
    auto groups = std::move(flashingLedGroups_);
    flashingLedGroups_.clear();
    for (auto* g : groups) g->stop();
}

void FretLight::clearTimers() {
    std::vector<TimerId> timers;
    {
        std::lock_guard lock(scrollMutex_);
        timers.swap(scrollingThreads_);
    }
    for (TimerId t : timers) host_.queueMain().cancel(t);
}

int FretLight::lightState(int string, int fret) const {
    if (string < 0 || string >= 12 || fret < 0 || fret >= 24) return 0;
    return lightStates_[static_cast<std::size_t>(string)][static_cast<std::size_t>(fret)];
}

void FretLight::addFlashingLED(int string, int fret) {
    // The state table has room for 12 strings and 24 frets; anything else has no light.
    if (string < 0 || string >= 12 || fret < 0 || fret >= 24) return;
    int& state = lightStates_[static_cast<std::size_t>(string)][static_cast<std::size_t>(fret)];
    // State 3 marks a light as flashing, so a second request for it is ignored.
    if (state == 3) return;
    FretLightLEDFlashGroup& group = getFlashGroup(kRootFlashOn, kRootFlashOff);
    group.addLed(static_cast<std::uint8_t>(string), static_cast<std::uint8_t>(fret));
    addFlashingLEDGroup(group);
    state = 3;
}

void FretLight::removeFlashingLED(int string, int fret) {
    if (lightState(string, fret) != 3) return;
    getFlashGroup(kRootFlashOn, kRootFlashOff)
        .removeLed(static_cast<std::uint8_t>(string), static_cast<std::uint8_t>(fret));
    lightStates_[static_cast<std::size_t>(string)][static_cast<std::size_t>(fret)] = 0;
    setLED(LedAction::Off, string, fret);
}

void FretLight::addFlashingLEDGroup(FretLightLEDFlashGroup& group) {
    if (std::find(flashingLedGroups_.begin(), flashingLedGroups_.end(), &group) ==
        flashingLedGroups_.end())
        flashingLedGroups_.push_back(&group);
    if (!group.running()) group.setRunning(true);
}

void FretLight::removeFlashingLEDGroup(FretLightLEDFlashGroup& group) {
    auto it = std::find(flashingLedGroups_.begin(), flashingLedGroups_.end(), &group);
    if (it == flashingLedGroups_.end()) return;
    flashingLedGroups_.erase(it);
    group.stop();
}

void FretLight::setFlashState(bool running) {
    for (auto* g : flashingLedGroups_) g->setRunning(running);
}

FretLightLEDFlashGroup& FretLight::getFlashGroup(double onDuration, double offDuration) {
    // Keyed by the durations in whole milliseconds, so that different timings never share a
    // group.
    char key[64];
    // Example: 0.4 s on and 0.25 s off give the key "400/250". Timings that round to the same
    // milliseconds share a group.
    std::snprintf(key, sizeof key, "%lld/%lld", std::llround(onDuration * 1000.0),
                  std::llround(offDuration * 1000.0));
    std::lock_guard lock(registryMutex_);
    auto& slot = flashGroupRegistry_[key];
    // The registry owns each group until the destructor clears it, so the returned reference stays
    // valid that long.
    if (!slot) slot = std::make_unique<FretLightLEDFlashGroup>(*this, onDuration, offDuration);
    return *slot;
}

void FretLight::showText(std::string_view text) {
    if (!leftHanded()) {
        showText(text, LightFrame::kHighestFret, 0);
        return;
    }
    // Mirrored text must end at fret 0 so that it reads from the nut towards the body.
    const std::string t = guitarText(text);
    const auto spaces = std::count(t.begin(), t.end(), ' ');
    // Each non-space character counts as four columns and each space as one: a four-character text
    // with one space starts at 4*4 - 3*1 = 13.
    showText(text, 4 * static_cast<std::int64_t>(t.size()) - 3 * spaces, 0);
}

// Clears everything, then draws one fret per glyph column downwards from column, after skipping
// index leading characters. When left-handed, the text is reversed and each glyph's columns are
// read right to left.
void FretLight::showText(std::string_view text, std::int64_t column, std::int64_t index) {
    clearData();
    std::string t = guitarText(text);
    const bool left = leftHanded();
    if (left) {
        std::reverse(t.begin(), t.end());
        if (column >= 22) column -= index;
    }
    if (marks_) marks_->clearMarks();
    std::int64_t c = column;
    for (std::size_t idx = static_cast<std::size_t>(std::max<std::int64_t>(index, 0));
         idx < t.size(); ++idx) {
        const char ch = t[idx];
        const GlyphColumns& glyph = *glyphFor(ch);
        for (int j = 0; j < 3; ++j) {
            const int col = left ? 2 - j : j;
            const std::uint8_t bits = glyph[static_cast<std::size_t>(col)];
            // An empty first or second column takes no fret; the third column always takes one,
            // even when it is blank.
            if (col != 2 && bits == 0) continue;
            if (c >= 0 && c <= LightFrame::kHighestFret) {
                // Bits 2 to 6 become strings 0 to 4: a column of 0x14 lights strings 0 and 2 at
                // fret c.
                for (int bit = 2; bit <= 6; ++bit) {
                    if (!(bits & (1u << bit))) continue;
                    setLED(LedAction::On, bit - 2, static_cast<int>(c));
                    if (marks_) marks_->setFretButtonState(bit - 2, static_cast<int>(c), true);
                }
            }
            // After the column at fret 0 or below is used, the rest of this glyph is skipped;
            // later characters still run but draw nothing, since c stays below 0.
            const bool endsHere = c < 1;
            --c;
            if (endsHere) break;
        }
        // Adds one blank fret after each non-space character.
        if (ch != ' ') --c;
    }
}

void FretLight::animateText(std::string_view text, int delayMs) {
    auto data = std::make_shared<TextAnimationData>();
    data->text = std::string(text);
    data->fret = LightFrame::kHighestFret;
    data->textOffset = 0;
    // The delay is clamped to 0..32767 ms to fit the 16-bit field.
    animationDelayMS_ = static_cast<std::int16_t>(std::clamp(delayMs, 0, 32767));
    scrolling_ = true;
    scheduleTextScroll(std::move(data), animationDelayMS_);
}

void FretLight::scheduleTextScroll(std::shared_ptr<TextAnimationData> data, int delayMs) {
    // The timer id is recorded so that clearTimers can cancel the step before it runs.
    const TimerId timer = host_.queueMain().postAfter(std::max(delayMs, 0) * 0.001,
                                                      [this, data] { showScheduledText(*data); });
    std::lock_guard lock(scrollMutex_);
    scrollingThreads_.push_back(timer);
}

// Draws and sends, then moves on. When right-handed, the start fret climbs past the top, and after
// that one leading character is dropped per step. Once more characters are dropped than the text
// has, it restarts from fret 0.
void FretLight::showScheduledText(TextAnimationData& data) {
    showText(data.text, data.fret, data.textOffset);
    sendCurrentSetting();
    const auto n = static_cast<std::int64_t>(guitarText(data.text).size());
    if (!leftHanded()) {
        ++data.fret;
        if (data.fret > LightFrame::kHighestFret) {
            data.fret = LightFrame::kHighestFret;
            ++data.textOffset;
            if (data.textOffset > n) {
                data.fret = 0;
                data.textOffset = 0;
            }
        }
    } else {
        // When left-handed, the start fret falls. Past fret 0, characters are dropped. After the
        // whole text, the start jumps n frets above the top fret with n - 1 characters skipped.
        --data.fret;
        if (data.fret < 0) {
            data.fret = 0;
            ++data.textOffset;
            if (data.textOffset > n) {
                data.fret = n + LightFrame::kHighestFret;
                data.textOffset = n - 1;
            }
        } else if (data.fret > LightFrame::kHighestFret && data.textOffset > 0) {
            --data.textOffset;
        }
    }
    // A zero step delay holds the text where it is rather than spinning the main loop.
    if (!scrolling_ || animationDelayMS_ <= 0) return;
    auto next = std::make_shared<TextAnimationData>(data);
    scheduleTextScroll(std::move(next), animationDelayMS_);
}

// Lists a leading 0x00 and then the frame's seven bytes; seven zero bytes give eight "0x00"
// entries.
std::string FretLight::getDataAsString(const LightFrame::Bytes& frame) {
    std::string text = "0x00, ";
    char part[16];
    for (std::size_t i = 0; i < 6; ++i) {
        std::snprintf(part, sizeof part, "0x%02x, ", frame[i]);
        text += part;
    }
    std::snprintf(part, sizeof part, "0x%02x", frame[6]);
    return text + part;
}

std::string FretLight::getCurrentWorkingDataAsString(int bankIndex) const {
    if (bankIndex < 0 || bankIndex > 2) return {};
    return getDataAsString(frameBytes(bankIndex));
}

std::string FretLight::getCurrentWorkingDataAsString() const {
    std::string text;
    for (int b = 0; b < 3; ++b) {
        text += '\n';
        text += getCurrentWorkingDataAsString(b);
    }
    return text;
}

}  // namespace doveded
