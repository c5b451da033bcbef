/*
 * Holds the program-wide hub: one DovededSharedData made lazily by sharedInstance() on an
 * installed Platform, or on its own SystemPlatform when none was installed first. The constructor
 * wires settings, theory resources, key state and the reference-frequency provider, then unpauses
 * the display link. Fretlight, instrument catalogue, record store, work queues and display link
 * are built on first access and reused after that. Each display tick posts a tick notification on
 * the main queue and schedules the play-note notification on the note queue. The destructor tears
 * down in a set order: views, then draining the note queue, then providers, fretlight, display
 * link and observers.
 */
#include "store/doveded_shared_data.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "fretlight/fret_light.h"
#include "platform/log.h"
#include "platform/notification_names.h"
#include "store/user_library.h"
#include "theory/frequency_tools.h"

namespace doveded {

// Scales the x basis column (a, b) by sx and the y column (c, d) by sy. The identity scaled by (2,
// 3) gives a = 2 and d = 3, and every other field is copied unchanged.
AffineTransform AffineTransform::scaled(double sx, double sy) const {
    AffineTransform t = *this;
    t.a *= sx;
    t.b *= sx;
    t.c *= sy;
    t.d *= sy;
    return t;
}

// Rotates both basis columns by the angle. The identity rotated by pi gives a = d = -1, with b and
// c only rounding error away from zero.
AffineTransform AffineTransform::rotated(double radians) const {
    const double cs = std::cos(radians), sn = std::sin(radians);
    AffineTransform t = *this;
    t.a = a * cs + c * sn;
    t.b = b * cs + d * sn;
    t.c = c * cs - a * sn;
    t.d = d * cs - b * sn;
    return t;
}

// The key state keeps the key and the chord/scale type in the settings "key" and "scale".
class HubKeySettings : public KeySettings {
  public:
    // Holds a reference, so the Settings must outlive this object. The hub keeps both in its own
    // members.
    explicit HubKeySettings(Settings& settings) : settings_(settings) {}
    std::string key() const override { return settings_.currentKey(); }
    void setKey(const std::string& key) override { settings_.setCurrentKey(key); }
    std::string scale() const override { return settings_.currentScale(); }
    void setScale(const std::string& scale) override { settings_.setCurrentScale(scale); }

  private:
    Settings& settings_;
};

namespace {
// Guards the three pointers below. Every access in this file takes this lock.
std::mutex gSharedMutex;
Platform* gSharedPlatform = nullptr;
// Owns the fallback platform, made only when sharedInstance() runs before any platform was
// installed.
std::unique_ptr<SystemPlatform> gOwnPlatform;
std::unique_ptr<DovededSharedData> gShared;
}  // namespace

void DovededSharedData::installSharedPlatform(Platform* platform) {
    std::lock_guard lock(gSharedMutex);
    gSharedPlatform = platform;
}

bool DovededSharedData::hasSharedInstance() {
    std::lock_guard lock(gSharedMutex);
    return gShared != nullptr;
}

void DovededSharedData::destroySharedInstance() {
    // The instance is moved out under the lock and destroyed when this function returns, after the
    // lock is released, so the destructor's queue drain and observer removal never run with
    // gSharedMutex held.
    std::unique_ptr<DovededSharedData> doomed;
    {
        std::lock_guard lock(gSharedMutex);
        doomed = std::move(gShared);
    }
}

// The instance is built under gSharedMutex, so its constructor must not call sharedInstance(). An
// installSharedPlatform() after the first call does not affect the existing instance.
DovededSharedData& DovededSharedData::sharedInstance() {
    std::lock_guard lock(gSharedMutex);
    if (!gShared) {
        if (!gSharedPlatform) {
            gOwnPlatform = std::make_unique<SystemPlatform>();
            gSharedPlatform = gOwnPlatform.get();
        }
        gShared = std::make_unique<DovededSharedData>(*gSharedPlatform);
    }
    return *gShared;
}

DovededSharedData::DovededSharedData(Platform& platform) : platform_(platform) {
    initialize();
}

DovededSharedData::~DovededSharedData() {
    // The views reach the hub as they go.
    if (fretlight_) fretlight_->setFretboardMarks(nullptr);
    fretboardView2_.reset();
    fretboardView_.reset();
    fretboardViewsKeep_.reset();
    // A note or MIDI send under way on the note queue ends before the players go; later ones
    // see the flag and do nothing.
    audioClosed_.store(true);
    // sync with an empty task returns only after every task queued before it has finished.
    if (queuePlayNotes_) queuePlayNotes_->sync([] {});
    FrequencyTools::clearReferenceFrequencyProvider(this);
    fretlight_.reset();  // it observes our notifications and uses our queues
    if (displayLink_) displayLink_->invalidate();
    notifications().removeObserver(this);
}

void DovededSharedData::setFretboardViews(std::shared_ptr<FretboardView> main,
                                          std::shared_ptr<FretboardView> second,
                                          std::shared_ptr<void> keep) {
    fretboardView_ = std::move(main);
    fretboardView2_ = std::move(second);
    fretboardViewsKeep_ = std::move(keep);
}

void DovededSharedData::initialize() {
    // Settings must exist first, since everything below reads them.
    settings();
    theory_ = std::make_unique<TheoryResources>(
        platform_.paths().resources,
        TheoryResources::Providers{.advancedSwitch = [this] { return settings().advanced(); }});
    keySettings_ = std::make_unique<HubKeySettings>(settings());
    keyState_ = std::make_unique<KeyState>(*keySettings_);
    // restore() reads the saved key and scale through HubKeySettings.
    keyState_->restore();
    // Chord types that need more notes than the current instrument has strings are left out.
    theory_->setNumberOfStringsProvider([this] { return numberOfStrings(); });
    // The user's own chord and scale types come from the record store with the first table.
    // (Without a data folder there is no store to read.)
    theory_->setUserTypesProvider([this] {
        if (platform_.paths().data.empty()) return std::vector<UserTypeDefinition>{};
        return storedUserTypes(managedObjectContext());
    });
    FrequencyTools::setReferenceFrequencyProvider(
        [this] { return static_cast<double>(settings().referenceFrequency()); }, this);
    chordSequenceGap_ = 1000;
    ukulekeBaseNoteMod_ = 12;
    fretlightEnabled_ = false;
    // appStart unpauses the display link, which creates it on first use.
    appStart();
}

Settings& DovededSharedData::settings() {
    // The Settings instance is made on first call, so the object exists before initialize() uses
    // it.
    if (!settings_) settings_ = std::make_unique<Settings>(&platform_.defaults());
    return *settings_;
}

void DovededSharedData::setShowChordFingering(bool v) {
    showChordFingering_ = v;
    // The callback receives the new menu title every time the flag is set, even if it did not
    // change.
    if (onShowChordFingering_) onShowChordFingering_(chordFingeringMenuTitle());
}

std::string DovededSharedData::chordFingeringMenuTitle() const {
    // The title names the view not shown: with fingering on, the menu offers chord notes.
    return showChordFingering_ ? "Show Chord Notes" : "Show Chord Fingering";
}

FretLight& DovededSharedData::fretlight() {
    if (!fretlight_) fretlight_ = std::make_unique<FretLight>(*this);
    return *fretlight_;
}

std::int8_t DovededSharedData::capoPosition() {
    // A negative stored capo reads as 0, so callers only ever see a fret of 0 or more.
    return std::max<std::int8_t>(settings().capoPosition(), 0);
}

std::int8_t DovededSharedData::capoPosition2() {
    return std::max<std::int8_t>(settings().capoPosition2(), 0);
}

void DovededSharedData::setBluetoothStatus(const std::string& status) {
    bluetoothStatus_ = status;
    notifications().post(kUpdateBluetoothStatus, std::any(status));
}

void DovededSharedData::setFretlightEnabled(bool enabled) {
    if (!enabled) {
        // Scanning is stopped only when Fretlight was enabled, but the status is set to not
        // connected on every disable.
        if (fretlightEnabled_ && fretlightHooks_.stopScanning) fretlightHooks_.stopScanning();
        setBluetoothStatus(bluetooth_status::kNotConnected);
    } else if (bluetoothStatus_ == bluetooth_status::kNotConnected) {
        setBluetoothStatus(bluetooth_status::kStarting);
        if (fretlightHooks_.startDiscovery) fretlightHooks_.startDiscovery();
    }
    fretlightEnabled_ = enabled;
}

AffineTransform DovededSharedData::getOrientationTransform(double scale, bool leftHanded,
                                                           bool flipped) {
    AffineTransform t = AffineTransform{}.scaled(scale, scale);
    if (leftHanded) t = t.scaled(-scale, scale);
    if (flipped) t = t.rotated(std::numbers::pi);
    return t;
}

AffineTransform DovededSharedData::getOrientationTransform() {
    return getOrientationTransform(1.0, settings().leftHandedNess(), settings().flipGuitar());
}

InstrumentCatalogue& DovededSharedData::instrumentCatalogue() {
    // call_once builds the context and catalogue a single time even with concurrent first callers.
    // The catalogue then drops cached chord type lists on each instrument change and joins the
    // clear-unused hooks.
    std::call_once(instrumentsOnce_, [this] {
        instrumentContext_ = std::make_unique<TheoryInstrumentContext>(
            *theory_, *keyState_, settings(), [this] { return int(capoPosition()); });
        instrumentCatalogue_ = std::make_unique<InstrumentCatalogue>(
            settings(), platform_.paths().resources, *instrumentContext_);
        instrumentCatalogue_->setInstrumentChangedHook(
            [this](const std::string&) { theory_->dropChordTypeLists(); });
        addClearUnusedHook([this] { instrumentCatalogue_->clearUnused(); });
    });
    return *instrumentCatalogue_;
}

RecordStore& DovededSharedData::managedObjectContext() {
    std::call_once(recordStoreOnce_, [this] {
        // The record store lives in the platform's data folder and is created on first use.
        recordStore_ = std::make_unique<RecordStore>(platform_.paths().data);
    });
    return *recordStore_;
}

void DovededSharedData::addClearUnusedHook(std::function<void()> hook) {
    std::lock_guard lock(clearUnusedMutex_);
    clearUnusedHooks_.push_back(std::move(hook));
}

void DovededSharedData::clearUnused() {
    std::vector<std::function<void()>> hooks;
    {
        std::lock_guard lock(clearUnusedMutex_);
        // Hooks are copied under the lock and run without it, so a hook may add another hook
        // without deadlocking. The added hook runs from the next call on.
        hooks = clearUnusedHooks_;
    }
    for (auto& h : hooks) h();
}

WorkQueue& DovededSharedData::queueHigh() {
    std::lock_guard lock(queuesMutex_);
    // Each queue is created lazily under queuesMutex_ and kept for the hub's lifetime.
    if (!queueHigh_)
        queueHigh_ =
            platform_.makeSerialQueue("HighPrioritySerialQueue", QueuePriority::UserInteractive);
    return *queueHigh_;
}

WorkQueue& DovededSharedData::queuePlayNotes() {
    std::lock_guard lock(queuesMutex_);
    if (!queuePlayNotes_)
        queuePlayNotes_ =
            platform_.makeSerialQueue("HighPriorityNotePlayQueue", QueuePriority::UserInteractive);
    return *queuePlayNotes_;
}

WorkQueue& DovededSharedData::queueFretlight() {
    std::lock_guard lock(queuesMutex_);
    if (!queueFretlight_)
        queueFretlight_ = platform_.makeSerialQueue("FretlightSerialQueue", QueuePriority::Utility);
    return *queueFretlight_;
}

WorkQueue& DovededSharedData::queueChordCalc() {
    std::lock_guard lock(queuesMutex_);
    if (!queueChordCalc_) {
        char label[64];
        // The object's address makes the label distinct for each hub instance.
        std::snprintf(label, sizeof label, "chordCalc%p", static_cast<void*>(this));
        queueChordCalc_ = platform_.makeConcurrentQueue(label);
    }
    return *queueChordCalc_;
}

DisplayLink& DovededSharedData::displayLinkTimer() {
    if (!displayLink_) {
        displayLink_ = platform_.makeDisplayLink([this] { displayTick(); });
        // A new link starts paused, and one tick event is posted at once so the main queue sees a
        // tick before the link runs.
        displayLink_->setPaused(true);
        notifications().postOnMain(platform_.mainQueue(), kDisplayTimerTickEvent);
    }
    return *displayLink_;
}

void DovededSharedData::pauseDisplayLink(bool paused) {
    displayLinkTimer().setPaused(paused);
}

void DovededSharedData::holdDisplayTick(const void* holder, bool hold) {
    // The link runs while any holder remains. With two holders, one letting go leaves it running.
    if (hold)
        displayTickHolders_.insert(holder);
    else
        displayTickHolders_.erase(holder);
    // Stopped for good at shutdown: a late holder letting go does not bring it back.
    if (displayLink_ || hold) pauseDisplayLink(displayTickHolders_.empty());
}

void DovededSharedData::stopDisplayLink() {
    if (!displayLink_) return;
    displayLink_->setPaused(true);
    displayLink_->invalidate();
    // After the reset, the guard in holdDisplayTick keeps a release from recreating the link.
    displayLink_.reset();
}

void DovededSharedData::appStart() {
    pauseDisplayLink(false);
}

void DovededSharedData::displayTick() {
    notifications().postOnMain(platform_.mainQueue(), kDisplayTimerTickEvent);
    const double now = platform_.clock().now();
    const double untilDue = nextPlayNoteTime_ - now;
    // A note due more than 16 ms from now waits for a later tick. One due in 10 ms is queued to
    // fire after 9 ms.
    if (untilDue > 0.016) return;
    // One millisecond early, so that the note lands on its frame; late ones go at once.
    queuePlayNotes().asyncAfter(untilDue - 0.001,
                                [this] { notifications().post(kPlayNoteNotification); });
    // The next due time is the playback interval setting times 0.1, so a setting of 5 spaces notes
    // half a second apart.
    nextPlayNoteTime_ = now + settings().scaleIntervalPlayback() * 0.1;
}

}  // namespace doveded
