/*
 * Adapts whichever MainViewController is in front to QML properties and invokable actions.
 * setController keeps a raw pointer together with a weak_ptr to the screen's lifetime token and a
 * change-listener id. controller() returns null once the token has expired, and each getter and
 * action checks it, falling back to an empty or default value. The screen's change callback
 * becomes this object's changed signal, the NOTIFY of every property. release() removes the
 * listener and forgets the screen; it runs before a new screen is taken and on destruction.
 */
#include "app/screen_base.h"

#include <array>
#include <utility>

#include "store/doveded_shared_data.h"
#include "ui/app_delegate.h"

namespace doveded {

namespace {

// The table behind popoverNamed; names must match exactly, case included.
constexpr std::array<std::pair<const char*, Popover>, 9> kPopoverNames{{
    {"Settings", Popover::Settings},
    {"Metronome", Popover::Metronome},
    {"Tuner", Popover::Tuner},
    {"InstrumentChooser", Popover::InstrumentChooser},
    {"StringTuner", Popover::StringTuner},
    {"FretlightConfig", Popover::FretlightConfig},
    {"Help", Popover::Help},
    {"InstrumentList", Popover::InstrumentList},
    {"ScaleTable", Popover::ScaleTable},
}};

}  // namespace

ScreenBase::ScreenBase(DovededSharedData& hub, QObject* parent) : QObject(parent), hub_(hub) {}

ScreenBase::~ScreenBase() {
    release();
}

std::optional<Popover> ScreenBase::popoverNamed(const QString& name) {
    for (const auto& [text, popover] : kPopoverNames)
        if (name == QLatin1String(text)) return popover;
    return std::nullopt;
}

MainViewController* ScreenBase::controller() const {
    // The raw pointer is handed out only while the lifetime token lives, so a destroyed screen
    // reads as none.
    return alive_.expired() ? nullptr : screen_;
}

void ScreenBase::release() {
    // The listener is removed only from a screen that is still alive; listener_ 0 means none is
    // registered.
    if (auto* screen = controller(); screen && listener_) screen->removeChangeListener(listener_);
    screen_ = nullptr;
    alive_.reset();
    listener_ = 0;
}

void ScreenBase::setController(MainViewController* screen) {
    // Setting the same screen again keeps its listener instead of registering a second one.
    if (screen == controller()) return;
    release();
    if (screen) {
        screen_ = screen;
        alive_ = screen->lifetime();
        // The callback captures this; release(), which also runs from the destructor, removes it
        // from a live screen.
        listener_ = screen->addChangeListener([this] { emit changed(); });
    }
    // Emitted even for a null screen, so bindings fall back to their no-screen values.
    emit changed();
}

bool ScreenBase::bar(bool ToolbarState::*field) const {
    const auto* screen = controller();
    // Reads a bool member through a pointer-to-member, so each highlight getter stays one line; it
    // is false without a screen.
    return screen && screen->toolbar().*field;
}

bool ScreenBase::shown(Popover popover) const {
    const auto* screen = controller();
    return screen && screen->showing(popover);
}

QString ScreenBase::instrumentName() const {
    const auto* screen = controller();
    return screen ? QString::fromStdString(screen->toolbar().instrumentName) : QString();
}

bool ScreenBase::pianoMode() const {
    // False without a screen, even while the hub's piano mode is on.
    return controller() && hub_.pianoMode();
}

QString ScreenBase::notesGlow() const {
    const auto* screen = controller();
    if (!screen) return {};
    switch (screen->toolbar().notesGlow) {
        case Glow::Blue:
            return QStringLiteral("blue");
        case Glow::Green:
            return QStringLiteral("green");
        case Glow::Plain:
            break;
    }
    // A plain glow maps to the empty string, as does having no screen.
    return {};
}

QString ScreenBase::notesTitle() const {
    return QString::fromStdString(MainViewController::showNotesTitle(hub_.showNotesMode()));
}

QString ScreenBase::octaveText() const {
    const auto* screen = controller();
    return screen ? QString::fromStdString(screen->toolbar().octaveText) : QString();
}

int ScreenBase::instrumentChooserSlot() const {
    const auto* screen = controller();
    // Slot 1, the main fretboard, is the default when no screen is in front.
    return screen ? screen->instrumentChooserSlot() : 1;
}

int ScreenBase::stringTunerSlot() const {
    const auto* screen = controller();
    // The same default of slot 1 applies without a screen.
    return screen ? screen->stringTunerSlot() : 1;
}

QString ScreenBase::helpPage() const {
    const auto* screen = controller();
    if (!screen) return {};
    // A context of two words ("Note Finder") names its page as the Help menu's row does.
    static const std::string prefix = "help:anchor=";
    return QString::fromStdString(
        AppDelegate::helpAnchorFor(screen->helpPage()).substr(prefix.size()));
}

bool ScreenBase::togglePopover(const QString& name) {
    const auto popover = popoverNamed(name);
    // An unknown name gives false, but a known one gives true even when there is no screen to
    // toggle it.
    if (!popover) return false;
    if (auto* screen = controller()) screen->togglePopover(*popover);
    return true;
}

void ScreenBase::popoverDismissedByUser(const QString& name) {
    const auto popover = popoverNamed(name);
    auto* screen = controller();
    // Closing what is already closed (the screen closed it itself) changes nothing.
    if (!popover || !screen || !screen->showing(*popover)) return;
    screen->popoverDismissedByUser(*popover);
}

void ScreenBase::switchShowNotesMode() {
    if (auto* screen = controller()) screen->switchShowNotesMode();
}

void ScreenBase::toggleChordFingering() {
    if (auto* screen = controller()) screen->menuStringItemSelected("Chord Fingering");
}

void ScreenBase::stepOctave(int tag) {
    if (auto* screen = controller()) screen->stepOctave(tag);
}

void ScreenBase::toggleCapo() {
    if (auto* screen = controller()) screen->menuStringItemSelected("Capo");
}

void ScreenBase::silenceNotes() {
    if (auto* screen = controller()) screen->menuStringItemSelected("Silence Notes");
}

void ScreenBase::menuItem(const QString& name) {
    if (auto* screen = controller()) screen->menuStringItemSelected(name.toStdString());
}

void ScreenBase::showInstrumentChooser(int slot) {
    if (auto* screen = controller()) screen->showInstrumentChooser(slot);
}

void ScreenBase::instrumentSelected(const QString& name, int slot) {
    if (name.isEmpty()) return;
    if (auto* screen = controller()) screen->instrumentSelected(name.toStdString(), slot);
}

void ScreenBase::instrumentSelectionCancelled() {
    if (auto* screen = controller()) screen->instrumentSelectionCancelled();
}

void ScreenBase::settingsClosed() {
    auto* screen = controller();
    // Acts only while the screen still marks the settings popover as showing.
    if (screen && screen->showing(Popover::Settings)) screen->updateSettings();
}

void ScreenBase::typesChanged() {
    if (auto* screen = controller()) screen->refresh();
    // Emitted after the refresh, and also when no screen is in front.
    emit changed();
}

void ScreenBase::updateToolbar() {
    // Only the no-screen case emits changed directly here.
    if (auto* screen = controller())
        screen->updateToolbar();
    else
        emit changed();
}

}  // namespace doveded
