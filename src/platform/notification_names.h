#pragma once

// The names of the application's notifications, as the suffix after the application identifier
// and a dot (NotificationCenter adds the prefix). The values are what peers and older builds
// post and observe, so a few keep their historical misspelling; the constants are spelled right.
namespace doveded {

// The hub's display timer, once per display frame.
inline constexpr const char* kDisplayTimerTickEvent = "displayTimerTickEvent";
// The hub's scale playback step.
inline constexpr const char* kPlayNoteNotification = "playNoteNotification";
// The metronome engine at each click; the object is the beat kind (int).
inline constexpr const char* kUpdateBeatNotification = "updateBeatNotification";
// The metronome engine: the swinging light should move.
inline constexpr const char* kUpdateMetronomeAnimation = "updateMetronomeAnimtion";
// The hub, when the guitar link's status text changes; the object is the text.
inline constexpr const char* kUpdateBluetoothStatus = "UpdateBuetoothStatus";
// The root controller, when a menu item is chosen; the object is the item, userInfo {"id"}.
inline constexpr const char* kHamburgerTapped = "HamburgerTapped";
// The chord picker and the screen base.
inline constexpr const char* kChordSelected = "ChordSelected";
inline constexpr const char* kUpdateChordValues = "UpdateChordValues";
inline constexpr const char* kCompletedUpdatedChordValues = "CompletedUpdatedChordValues";
// The key, scale and chord pickers.
inline constexpr const char* kSelectedNewKey = "SelectedNewKey";
inline constexpr const char* kSelectedNewChord = "SelectedNewChord";
// The fretboard: a played scale run ended (object: the reverse flag), a position was touched.
inline constexpr const char* kPlayScaleComplete = "PlayScaleComplete";
inline constexpr const char* kStringButtonTouched = "StringButtonTouched";
// The tuner: shown, gone away, face cleared.
inline constexpr const char* kOpenTuner = "openTuner";
inline constexpr const char* kCloseTuner = "closeTuner";
inline constexpr const char* kClearTuner = "clearTuner";
// The main scene's life.
inline constexpr const char* kNotifyEnterForeground = "NotifyEnterForeground";
inline constexpr const char* kNotifyResignActiveState = "NotifyREsignActiveState";
inline constexpr const char* kNotifyEnterBackground = "NotifyEnterBackground";
// Observed by the screens; their work is otherwise done by direct calls.
inline constexpr const char* kSelectedNewInstrument = "selectedNewInstrument";
inline constexpr const char* kCloseMetronome = "closeMetronome";
inline constexpr const char* kClosedInstrumentPopover = "closedInstrumentPopover";

}  // namespace doveded
