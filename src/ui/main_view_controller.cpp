/*
 * The base feature screen, linking the hub, the menu registry, the delegate and up to two
 * fretboard views. Its life cycle runs viewDidLoad, viewWillAppear, viewDidAppear,
 * viewWillDisappear. Appearing claims the boards, adds notification observers in two stages plus a
 * metronome listener, and publishes the screen's menu items; disappearing undoes each step and
 * hands the boards back at rest. Menu names reach processMenuItem from notifications or direct
 * calls and toggle popovers, capos, fingering and the show-notes mode. The shown popovers live in
 * a set; refreshHighlights derives the toolbar state from that set and the hub, and changed tells
 * the listeners.
 */
#include "ui/main_view_controller.h"

#include <algorithm>
#include <any>

#include "instrument/instrument_tools_model.h"
#include "metronome/metronome_model.h"
#include "platform/notification_names.h"
#include "store/doveded_shared_data.h"
#include "theory/scale_definition.h"
#include "theory/theory_resources.h"
#include "ui/app_delegate.h"
#include "ui/menu_controller.h"
#include "ui/root_controller.h"

namespace doveded {

namespace {

// One slot per string index for the selected frets, each reset to kNotPlayed.
constexpr int kSelectedNoteSlots = 12;

// Accepts a std::string or a const char* payload; any other type gives nothing, and the
// notification is then ignored.
std::optional<std::string> objectText(const std::any& object) {
    if (const auto* s = std::any_cast<std::string>(&object)) return *s;
    if (const auto* c = std::any_cast<const char*>(&object)) return std::string(*c);
    return std::nullopt;
}

}  // namespace

MainViewController::MainViewController(ScreenDependencies deps) : deps_(deps) {
    selectedNotes_.assign(kSelectedNoteSlots, kNotPlayed);
    // The delegate's slot is also set in viewWillAppear, so the screen that appeared most recently
    // holds it.
    if (deps_.app) deps_.app->setMainViewController(this);
    // Nothing to do in the base; screens that show the link's state add their own.
    hub().notifications().addObserver(this, kUpdateBluetoothStatus, [](const Notification&) {});
}

MainViewController::~MainViewController() {
    // Observers and the metronome listener go first, so no callback reaches this object as it is
    // torn down.
    hub().notifications().removeObserver(this);
    observeMetronome(false);
    // Only the boards and the delegate slot that still point here are released; a screen that took
    // them over keeps them.
    for (ScreenFretboard* board : {fretboard(), fretboard2()})
        if (board && board->viewController() == this) board->setViewController(nullptr);
    if (deps_.app && deps_.app->mainViewController() == this)
        deps_.app->setMainViewController(nullptr);
}

// --- life cycle

void MainViewController::viewDidLoad() {
    loaded_ = true;
    // Chord fingering is switched off on every load.
    hub().setShowChordFingering(false);
    localViewLoad();
}

void MainViewController::localViewLoad() {
    octave_ = 0;
    // A reloaded screen starts at octave 0 with no popover shown.
    shown_.clear();
    hub().setContext(contextName());
    toolbar_.instrumentName = hub().currentInstrument();
    refreshHighlights();
}

void MainViewController::viewWillAppear() {
    inFront_ = true;
    // The delegate slot and the boards are claimed before the display mode and the popovers are
    // applied to them.
    if (deps_.app) deps_.app->setMainViewController(this);
    takeBoards();
    updateShowNotesMode();
    viewWillAppearLocal();
    // Only the tick observers are added here; the rest wait until viewDidAppear.
    addObservers(/*ticks=*/true);
    // Windows of their own may already show these tools.
    if (deps_.app) {
        // A tool already shown in its own window is marked as shown here, so its toolbar button is
        // lit.
        setShowing(Popover::Metronome, deps_.app->metronomeShowing());
        setShowing(Popover::Tuner, deps_.app->tunerShowing());
        setShowing(Popover::InstrumentChooser, deps_.app->instrumentSelectionShowing());
    }
    refreshHighlights();
    changed();
}

void MainViewController::viewWillAppearLocal() {
    // The item list is emptied before refresh and rebuilt after it from screenMenuItems.
    contextualMenuItems_.clear();
    hub().setContext(contextName());
    hub().setChordTransposerOptionSelected(false);
    setChordDetectorOn(false);
    refresh();
    contextualMenuItems_ = screenMenuItems();
}

void MainViewController::viewDidAppear() {
    viewFullyRendered_ = true;
    addObservers(/*ticks=*/false);
    observeMetronome(true);
    // Checks and titles are set before the item list is published, so the menu shows them at once.
    configureMenuItemStatus();
    menu().setMenuData(contextualMenuItems_);
    menu().updateMenus();
    changed();
}

void MainViewController::viewWillDisappear() {
    viewWillDisappearLocal();
    // Removes the observers of both stages together.
    hub().notifications().removeObserver(this);
    observeMetronome(false);
    // Undoes this screen's menu changes before the next screen publishes its own.
    menu().reverseChanges();
    setChordDetectorOn(false);
    resetSelectedNotes();
    hub().setChordToneOptionSelected(false);
    giveBoardsBack();
    if (capoTakenOff_) {
        // Unless the player put one on meanwhile; the next screen's refresh shows it.
        if (hub().capoPosition() == 0)
            hub().setCapoPosition(static_cast<std::int8_t>(*capoTakenOff_));
        capoTakenOff_.reset();
    }
    // Last: handing the board back marks its open strings, which must not stay lit.
    if (fretboard()) fretboard()->clearAndSend();
    inFront_ = false;
    changed();
}

void MainViewController::takeBoards() {
    for (ScreenFretboard* board : {fretboard(), fretboard2()})
        if (board) board->setViewController(this);
}

void MainViewController::takeCapoOff() {
    // The position is recorded only the first time, so repeated calls keep the original.
    // viewWillDisappear puts it back.
    if (!capoTakenOff_) capoTakenOff_ = hub().capoPosition();
    // Passing -1 takes the capo off, as refresh does for a zero position.
    if (ScreenFretboard* board = fretboard()) board->moveCapo(-1);
}

void MainViewController::giveBoardsBack() {
    // The next screen finds a board at rest: nothing playing, no input mode of this screen's.
    for (ScreenFretboard* board : {fretboard(), fretboard2()}) {
        // Boards already taken by another screen are left alone.
        if (!board || board->viewController() != this) continue;
        board->stopPlayScale();
        board->setupNoteSelectionMode(false);
        board->setStringSelectionMode(false);
        board->setCanvasMode(false);
        board->clearNotes();
        board->setViewController(nullptr);
    }
}

void MainViewController::observeMetronome(bool on) {
    auto& metronome = hub().metronomeModel();
    // Any existing listener is removed first, so two calls with true still leave one listener. An
    // id of 0 means none.
    if (metronomeListener_) metronome.removePlayingListener(metronomeListener_);
    metronomeListener_ = 0;
    if (!on) return;
    // Started or stopped anywhere (its window, the tuner), the metronome's check mark and
    // button follow while this screen is in front.
    metronomeListener_ = metronome.addPlayingListener([this] {
        menu().setChecked("Tools", "Metromome", metronomeRunning());
        refreshHighlights();
        changed();
    });
}

void MainViewController::addObservers(bool ticks) {
    auto& center = hub().notifications();
    if (ticks) {
        // Note ticks only advance the board while the metronome is stopped; see noteTick.
        center.addObserver(this, kPlayNoteNotification,
                           [this](const Notification&) { noteTick(); });
        center.addObserver(this, kUpdateBeatNotification, [this](const Notification& n) {
            // A beat without an int payload counts as kind 0.
            const auto* beat = std::any_cast<int>(&n.object);
            metronomeTick(beat ? *beat : 0);
        });
        return;
    }
    center.addObserver(this, kHamburgerTapped,
                       [this](const Notification& n) { menuItemSelected(n); });
    center.addObserver(this, kChordSelected,
                       [this](const Notification& n) { newChordSelected(n); });
    center.addObserver(this, kUpdateChordValues,
                       [this](const Notification&) { updateChordValues(); });
    center.addObserver(this, kCloseMetronome,
                       [this](const Notification&) { popoverDismissedByUser(Popover::Metronome); });
    center.addObserver(this, kCloseTuner,
                       [this](const Notification&) { popoverDismissedByUser(Popover::Tuner); });
    center.addObserver(this, kClosedInstrumentPopover,
                       [this](const Notification&) { instrumentSelectionCancelled(); });
    center.addObserver(this, kSelectedNewInstrument, [this](const Notification& n) {
        const auto* choice = std::any_cast<InstrumentChoice>(&n.object);
        // A choice without an instrument name is ignored.
        if (!choice || choice->instrument.empty()) return;
        // A choice made for the second board goes to slot 2; any other board, or none, goes to
        // slot 1.
        const bool second = choice->fretboard && choice->fretboard == fretboard2();
        instrumentSelected(choice->instrument, second ? 2 : 1);
    });
}

void MainViewController::refresh() {
    toolbar_.instrumentName = hub().currentInstrument();
    // The board may have been left on another instrument or capo by a screen, a chooser or
    // the settings while this screen was away.
    if (auto* board = fretboard()) {
        if (board->instrument() != hub().currentInstrument())
            board->setInstrument(hub().currentInstrument());
        // The capo is redrawn only when its visibility disagrees with its position: a positive
        // position is shown at that fret, otherwise it is removed.
        if (board->capoVisible() != (board->capoPosition() > 0))
            board->moveCapo(board->capoPosition() > 0 ? board->capoPosition() : -1);
    }
    // A piano has neither capo nor strings to tune, however the program came to it.
    applyInstrumentToMenu(1, hub().pianoMode());
    if (auto* board = fretboard2()) {
        const std::string second = hub().currentInstrument2();
        // An empty second instrument leaves the second board as it is.
        if (!second.empty() && board->instrument() != second) board->setInstrument(second);
    }
    // The saved tuning is one for the whole application: the current instrument takes it.
    if (auto* model = hub().instrumentModel()) {
        model->loadStringNoteModifiers();
        hub().setAlternateTuning(model->hasAlternateTuning());
    }
    resetSelectedNotes();
    if (fretboard()) showOrHideNotes(*fretboard());
    refreshHighlights();
    changed();
}

void MainViewController::configureMenuItemStatus() {
    // The mode (0 to 2) sets both the check mark and the row's status number.
    const int mode = hub().showNotesMode();
    menu().setChecked("Tools", "Metromome", metronomeRunning());
    menu().setChecked("Fretboard", "Chord Fingering", hub().showChordFingering());
    menu().setChecked("Fretboard", "Capo", fretboard() && fretboard()->capoVisible());
    menu().setChecked("Fretboard", "Instrument 2 Capo",
                      fretboard2() && fretboard2()->capoVisible());
    menu().setChecked("Fretboard", "Fretboard Notes", mode > 0);
    menu().setStatus("Fretboard", "Fretboard Notes", mode);
}

// --- menu commands

bool MainViewController::processMenuItem(const std::string& name) {
    return processMenuItemDefault(name);
}

// Answers true when the name was handled and false for any name not listed, so callers can tell
// the two apart.
bool MainViewController::processMenuItemDefault(const std::string& name) {
    if (name == "Settings") {
        togglePopover(Popover::Settings);
    } else if (name == "Help") {
        showHelp();
    } else if (name == "Capo") {
        toggleCapo(fretboard(), "Fretboard", "Capo", "Show Capo", "Hide Capo");
    } else if (name == "Instrument 2 Capo") {
        toggleCapo(fretboard2(), "Comparison", "Instrument 2 Capo", "Show Instrument 2 Capo",
                   "Hide Instrument 2 Capo");
    } else if (name == "Metromome") {
        togglePopover(Popover::Metronome);
    } else if (name == "Instrument Tuner") {
        togglePopover(Popover::Tuner);
    } else if (name == "Chord Fingering") {
        toggleChordFingering();
    } else if (name == "Fretboard Notes") {
        switchShowNotesMode();
    } else if (name == "String Tuning") {
        // The menu's String Tuning row always tunes the main board.
        showStringTuner(1);
    } else if (name == "Fretlight Guitar Config") {
        togglePopover(Popover::FretlightConfig);
    } else if (name == "Scale Table") {
        togglePopover(Popover::ScaleTable);
    } else if (name == "Silence Notes") {
        stopAllNotesPlaying();
    } else if (name == "Instrument List Selection") {
        togglePopover(Popover::InstrumentList);
    } else {
        return false;
    }
    return true;
}

void MainViewController::menuStringItemSelected(const std::string& name) {
    processMenuItem(name);
}

void MainViewController::menuItemSelected(const Notification& note) {
    // Repeated notifications with the same id are dropped before the payload is read.
    if (!newNotification(note)) return;
    if (const auto name = objectText(note.object)) processMenuItem(*name);
}

// Example: two posts with id 7 in a row act once; a post without an id always counts as new.
bool MainViewController::newNotification(const Notification& note) {
    const auto it = note.userInfo.find("id");
    if (it == note.userInfo.end()) return true;
    if (it->second == lastMenuIDSelected_) return false;
    lastMenuIDSelected_ = it->second;
    return true;
}

void MainViewController::toggleCapo(ScreenFretboard* view, const std::string& category,
                                    const std::string& name, const std::string& showTitle,
                                    const std::string& hideTitle) {
    if (!view) return;
    // The title then offers the opposite action: a visible capo shows the hide title.
    const bool visible = !view->capoVisible();
    view->setCapoVisible(visible);
    menu().setTitle(category, name, visible ? hideTitle : showTitle);
    menu().setChecked("Fretboard", name, visible);
    refreshHighlights();
    changed();
}

void MainViewController::toggleChordFingering() {
    hub().setShowChordFingering(!hub().showChordFingering());
    menu().setTitle("Fretboard", "Chord Fingering", hub().chordFingeringMenuTitle());
    menu().setChecked("Fretboard", "Chord Fingering", hub().showChordFingering());
    // Only screens that show chords redraw the current chord with the new setting.
    if (showsChord() && currentChord_ && fretboard())
        showChordOnFretboard(*fretboard(), *currentChord_);
    refreshHighlights();
    changed();
}

// --- show-notes mode

std::string MainViewController::showNotesTitle(int mode) {
    // Any mode other than 1 or 2 gets the mode-0 title.
    switch (mode) {
        case 1:
            return "Show All Fretboard Notes";
        case 2:
            return "Hide General Fretboard Notes";
        default:
            return "Show Key Fretboard Notes";
    }
}

Glow MainViewController::showNotesGlow(int mode) {
    switch (mode) {
        case 1:
            return Glow::Blue;
        case 2:
            return Glow::Green;
        default:
            return Glow::Plain;
    }
}

void MainViewController::switchShowNotesMode() {
    // Cycles 0, 1, 2, 0; a stored value outside that range is clamped first, so 5 is treated as 2
    // and goes to 0.
    const int mode = (std::clamp<int>(hub().showNotesMode(), 0, 2) + 1) % 3;
    hub().setShowNotesMode(mode);
    updateShowNotesMode();
    redrawShown();
    changed();
}

void MainViewController::redrawShown() {
    if (showsChord() && currentChord_ && fretboard())
        showChordOnFretboard(*fretboard(), *currentChord_);
}

void MainViewController::updateShowNotesMode() {
    const int mode = hub().showNotesMode();
    menu().setTitle("Fretboard", "Fretboard Notes", showNotesTitle(mode));
    menu().setChecked("Fretboard", "Fretboard Notes", mode > 0);
    menu().setStatus("Fretboard", "Fretboard Notes", mode);
    if (fretboard()) setFretboardDisplayMode(*fretboard());
    refreshHighlights();
    changed();
}

void MainViewController::setFretboardDisplayMode(ScreenFretboard& view) {
    const int mode = hub().showNotesMode();
    // Example: mode 0 gives display 1 and mode 2 gives display 3. When the board already has that
    // display, its notes are kept.
    const int display = mode > 2 ? 0 : mode + 1;
    if (view.clearFretboardMode() == display) return;
    view.setClearFretboardMode(display);
    view.clearNotes();
    showOrHideNotes(view);
}

void MainViewController::showOrHideNotes(ScreenFretboard& view) {
    if (showsScaleNotes()) {
        showOrHideNotesForScale(view);
        return;
    }
    const int mode = hub().showNotesMode();
    if (mode != 0) {
        // The fretboard takes the key's pitch class; the key's place in the chooser's list of
        // names is not one (sharps and flats share it).
        const auto key = hub().theory().noteNumberForString(hub().currentKey());
        const auto definition = hub().getChordTypeDefArray(hub().chordType());
        // The double modulo keeps the pitch class in 0 to 11, so -1 becomes 11.
        if (key && definition) view.showButtonsScaleDef(((*key % 12) + 12) % 12, *definition);
    }
    toolbar_.notesHighlighted = mode != 0;
}

void MainViewController::showOrHideNotesForScale(ScreenFretboard& view) {
    const int mode = hub().showNotesMode();
    if (mode != 0) {
        const auto key = hub().theory().noteNumberForString(hub().currentKey());
        const std::string type = hub().scaleType();
        auto definition = hub().getScaleDefinition(type);
        // A minor scale without a definition of its own shows the minor intervals.
        if (!definition && type.find("Minor") != std::string::npos)
            definition = hub().theory().minorIntervalsRaw();
        if (key && definition)
            view.showButtonsScaleDef(((*key % 12) + 12) % 12, definition->noteArray());
    }
    toolbar_.notesHighlighted = mode != 0;
}

// --- playing

std::shared_ptr<DovededAudioPlayer> MainViewController::currentPlayer() {
    // Without note players there is no player. Otherwise the catalogue picks the sound that plays
    // the current instrument.
    if (!players()) return nullptr;
    const std::string instrument = hub().currentInstrument();
    return players()->playerFor(hub().instrumentCatalogue().effectiveSoundIdentifier(instrument));
}

std::shared_ptr<DovededAudioPlayer> MainViewController::playerForView(ScreenFretboard& view) {
    // Only the second board plays its own instrument; every other view plays the current one.
    if (&view != fretboard2() || !players()) return currentPlayer();
    return players()->playerFor(
        hub().instrumentCatalogue().effectiveSoundIdentifier(view.instrument()));
}

void MainViewController::playNotes(const std::vector<int>& frets, bool reverse,
                                   ScreenFretboard& view, double delayMilliseconds) {
    const int strings = view.numberOfStrings();
    const auto player = playerForView(view);
    const bool midi = hub().settings().midiMode();
    std::vector<int> midiNotes;
    std::optional<int> reference;
    int position = 0;
    const int count = static_cast<int>(frets.size());
    // Frets are indexed by string. Reverse walks from the last string to the first, and strings
    // past the view's count are skipped without using a timing slot.
    for (int step = 0; step < count; ++step) {
        const int string = reverse ? count - 1 - step : step;
        if (string >= strings) continue;
        const int fret = frets[static_cast<std::size_t>(string)];
        int note = kNotPlayed;
        // A muted string is marked unused and recorded as kNotPlayed, yet still takes a slot in
        // the strum timing. With a 30 ms delay, the third visited string starts at 60 ms.
        if (fret <= kNotPlayed) {
            view.setStringUnused(string);
        } else {
            note = view.openNoteForString(string) + fret;
            if (player) {
                NoteToBePlayed toPlay(note, string, &view);
                if (delayMilliseconds > 0)
                    player->scheduleNotetoBePlayed(toPlay, position * delayMilliseconds);
                else
                    player->playNote(toPlay);
            }
            if (midi) {
                // Folded into the 23 semitones around the first note, so that a MIDI keyboard
                // hears the chord as one voicing.
                int folded = note;
                // Example: the first note 52 becomes the reference, and a later 67 lies above 63,
                // so it drops to 55. In reverse order a 38 lies below 41, so it rises to 50.
                if (!reference) {
                    reference = note;
                } else if (reverse) {
                    while (folded < *reference - 11) folded += 12;
                }
                while (folded > *reference + 11) folded -= 12;
                // Notes that fold onto the same number are sent once.
                if (std::find(midiNotes.begin(), midiNotes.end(), folded) == midiNotes.end())
                    midiNotes.push_back(folded);
            }
        }
        view.setChosenNote(string, note);
        ++position;
    }
    // MIDI output always goes through the Piano player.
    if (midi && players() && !midiNotes.empty()) {
        const auto piano = players()->playerFor("Piano");
        for (int n : midiNotes) piano->playNoteToMidi(n);
    }
}

void MainViewController::playChord(const std::vector<int>& frets, bool reverse) {
    if (fretboard()) playChord(frets, reverse, *fretboard(), kStrumMilliseconds);
}

void MainViewController::playChord(const std::vector<int>& frets, bool reverse,
                                   ScreenFretboard& view, double delayMilliseconds) {
    resetSelectedNotes();
    // At most twelve frets are stored; longer lists are cut.
    for (std::size_t i = 0; i < frets.size() && i < selectedNotes_.size(); ++i)
        selectedNotes_[i] = frets[i];
    // The chord is kept so that fingering and show-notes changes can redraw it later.
    currentChord_ = frets;
    playNotes(frets, reverse, view, delayMilliseconds);
    if (hub().chordToneOptionSelected())
        showChordTones(view, frets);
    else
        showChordOnFretboard(view, frets);
    // resetOrigin runs after the chord or its tones are drawn.
    view.resetOrigin();
    changed();
}

void MainViewController::playChordWithoutFretUpdate(const std::vector<int>& frets, bool reverse,
                                                    ScreenFretboard& view,
                                                    double delayMilliseconds) {
    // Plays and records the selection, but neither stores currentChord_ nor redraws the board.
    resetSelectedNotes();
    for (std::size_t i = 0; i < frets.size() && i < selectedNotes_.size(); ++i)
        selectedNotes_[i] = frets[i];
    playNotes(frets, reverse, view, delayMilliseconds);
}

void MainViewController::showChordOnFretboard(ScreenFretboard& view,
                                              const std::vector<int>& frets) {
    if (hub().showChordFingering())
        view.showFingerPositions(frets);
    else
        view.showNotePositions(frets);
}

void MainViewController::showChordTones(ScreenFretboard& view, const std::vector<int>& frets) {
    auto* model = hub().instrumentModel();
    const auto key = hub().theory().noteNumberForString(hub().currentKey());
    const auto definition = hub().getChordTypeDefinition(hub().chordType());
    const auto tones =
        model && key && definition
            ? model->chordToneForNote(((*key % 12) + 12) % 12, definition->name(), definition)
            : nullptr;
    // Falls back to the plain chord drawing when the model, the key, the definition or the tone
    // lookup is missing.
    if (!tones) {
        showChordOnFretboard(view, frets);
        return;
    }
    view.showChordTone(*tones);
}

void MainViewController::stopAllNotesPlaying() {
    if (auto player = currentPlayer()) player->stopAllNotes();
}

void MainViewController::resetSelectedNotes() {
    selectedNotes_.assign(kSelectedNoteSlots, kNotPlayed);
}

// --- ticks

void MainViewController::noteTick() {
    // The fretboard and the metronome's state belong to the main thread.
    hub().queueMain().post([this, alive = std::weak_ptr<int>(alive_)] {
        // The weak pointer expires with the screen, so a tick already queued does nothing. While
        // the metronome runs, its beats advance the board instead.
        if (alive.expired() || metronomeRunning()) return;
        if (fretboard()) fretboard()->playNextNoteDirection();
    });
}

void MainViewController::metronomeTick(int beatKind) {
    if (beatKind == 3) return;  // a silent beat
    if (fretboard()) fretboard()->playNextNoteDirection();
}

// --- piano and fretboard input

void MainViewController::keyBoardKeyDown(int note) {
    selectedKeys_.insert(note);
    // The detector names a chord only once two or more keys are held.
    if (chordDetectorOn_ && selectedKeys_.size() > 1) updateDetectorText();
}

void MainViewController::keyBoardKeyUp(int note) {
    selectedKeys_.erase(note);
}

void MainViewController::midiNoteOn(int note) {
    midiHeld_.insert(note);
    if (chordDetectorOn_ && midiHeld_.size() > 1) updateDetectorText();
    changed();
}

void MainViewController::midiNoteOff(int note) {
    // A note that was not held changes nothing and tells no one.
    if (!midiHeld_.erase(note)) return;
    changed();
    if (!chordDetectorOn_) return;
    // A chord let go ends note by note within a few milliseconds, and its name should stay;
    // notes still held a moment later, after one finger lifted, are named again.
    const std::uint64_t release = ++midiReleases_;
    std::weak_ptr<int> alive = alive_;
    hub().queueMain().postAfter(kMidiReleaseSettleSeconds, [this, alive, release] {
        if (alive.expired() || release != midiReleases_) return;
        if (chordDetectorOn_ && midiHeld_.size() > 1) updateDetectorText();
    });
}

void MainViewController::playKeyboardNote(int note) {
    selectedKeys_.insert(note);
    // Unlike key-down, this updates the detector even for a single key.
    if (chordDetectorOn_) updateDetectorText();
    if (!players()) return;
    if (auto player = currentPlayer()) player->playNoteToMidi(note);
    // Sends the note to MIDI through the current player, and sounds it through the Piano player.
    players()->playerFor("Piano")->playSoundByNote(note);
}

void MainViewController::selectedNoteOnFretboard(int string, int note) {
    if (!chordDetectorOn_ || !fretboard()) return;
    // The string index must fit the twelve slots.
    if (string < 0 || string >= static_cast<int>(selectedNotes_.size())) return;
    selectedNotes_[static_cast<std::size_t>(string)] =
        note <= kNotPlayed ? kNotPlayed : note - fretboard()->openNoteForString(string);
    updateDetectorText();
}

void MainViewController::setChordDetectorOn(bool on) {
    chordDetectorOn_ = on;
}

// --- octave and keyboard

void MainViewController::stepOctave(int tag) {
    // Only steps of +1 or -1 count; at 4, one more step stays at 4.
    if (tag != 1 && tag != -1) return;
    octave_ = std::clamp(octave_ + tag, -4, 4);
    toolbar_.octaveText = octaveText(octave_);
    changed();
}

std::string MainViewController::octaveText(int octave) {
    // Built in one call: GCC 12 at -O3 warns falsely (-Wrestrict) on "+" + std::to_string.
    if (octave > 0) return std::string(1, '+').append(std::to_string(octave));
    // Example: 2 gives +2, -3 gives -3, 0 gives an empty label.
    if (octave < 0) return std::to_string(octave);
    return "";
}

bool MainViewController::keyPressed(int usage, bool textFieldHasFocus) {
    // While a text field has focus, arrow keys are left to it.
    if (textFieldHasFocus || !root()) return false;
    if (usage == kRightArrowUsage) {
        root()->selectNextIndex();
        return true;
    }
    if (usage == kLeftArrowUsage) {
        root()->selectPreviousIndex();
        return true;
    }
    return false;
}

// --- popovers

bool MainViewController::showing(Popover popover) const {
    return shown_.count(popover) != 0;
}

void MainViewController::setShowing(Popover popover, bool shown) {
    if (shown)
        shown_.insert(popover);
    else
        shown_.erase(popover);
}

bool MainViewController::metronomeRunning() const {
    return deps_.hub.metronomeModel().playing();
}

void MainViewController::togglePopover(Popover popover) {
    // A second toggle of a shown popover dismisses it.
    if (showing(popover)) {
        popoverDismissedByUser(popover);
        return;
    }
    if (popover == Popover::Tuner) {
        // The tuner listens; a clicking metronome would be all it hears.
        hub().metronomeModel().stop();
        setShowing(Popover::Metronome, false);
    }
    // Opening the instrument chooser closes the string tuner.
    if (popover == Popover::InstrumentChooser) setShowing(Popover::StringTuner, false);
    setShowing(popover, true);
    refreshHighlights();
    changed();
}

void MainViewController::popoverDismissedByUser(Popover popover) {
    // Closing a shown metronome only minimises it; it keeps playing.
    if (popover == Popover::Metronome && showing(popover))
        hub().metronomeModel().setMinimised(true);
    setShowing(popover, false);
    refreshHighlights();
    changed();
}

void MainViewController::showInstrumentChooser(int slot) {
    // Any slot other than 2 is treated as 1.
    slot = slot == 2 ? 2 : 1;
    const bool otherSlot = showing(Popover::InstrumentChooser) && chooserSlot_ != slot;
    chooserSlot_ = slot;
    // With the chooser open for the other slot, only the slot changes; the same slot toggles it
    // closed.
    if (otherSlot) {
        refreshHighlights();
        changed();
        return;
    }
    togglePopover(Popover::InstrumentChooser);
}

void MainViewController::showStringTuner(int slot) {
    slot = slot == 2 ? 2 : 1;
    // The same slot rule as the instrument chooser, applied to the string tuner.
    const bool otherSlot = showing(Popover::StringTuner) && tunerSlot_ != slot;
    tunerSlot_ = slot;
    if (otherSlot) {
        refreshHighlights();
        changed();
        return;
    }
    togglePopover(Popover::StringTuner);
}

void MainViewController::instrumentSelected(const std::string& name, int slot) {
    // Slot 2 updates only the stored setting and the menu; slot 1 also updates the hub and its
    // tuning flag.
    if (slot == 2) {
        hub().settings().setCurrentInstrument2(name);
        applyInstrumentToMenu(2, name == "Piano");
    } else {
        hub().settings().setCurrentInstrument(name);
        hub().setCurrentInstrument(name);
        toolbar_.instrumentName = hub().currentInstrument();
        if (auto* model = hub().instrumentModel())
            hub().setAlternateTuning(model->hasAlternateTuning());
    }
    setChordDetectorOn(false);
    setShowing(Popover::InstrumentChooser, false);
    refresh();
    resetSelectedNotes();
    changed();
}

void MainViewController::tuneComplete(ScreenFretboard& view, bool modified) {
    setShowing(Popover::StringTuner, false);
    view.updateFretboardButtonText();
    // The second board keeps only its alternate-tuning flag; no offsets are saved for it.
    if (&view == fretboard2()) {
        hub().setAlternateTuning2(modified);
        refreshHighlights();
        changed();
        return;
    }
    // The saved offsets are the main instrument's; the second only keeps its flag.
    if (auto* model = hub().instrumentModel()) model->saveStringNoteModifiers();
    hub().setAlternateTuning(modified);
    // Chord values are recomputed before the notes are shown again in the new tuning.
    updateChordValues();
    view.clearNotes();
    showOrHideNotes(view);
    refreshHighlights();
    changed();
}

void MainViewController::applyInstrumentToMenu(int slot, bool piano) {
    // A piano has neither capo nor strings to tune.
    if (slot == 2) {
        menu().setEnabled("Comparison", "Instrument 2 Capo", !piano);
        menu().setEnabled("Comparison", "String Tuning Instrument 2", !piano);
    } else {
        menu().setEnabled("Fretboard", "Capo", !piano);
        menu().setEnabled("Fretboard", "String Tuning", !piano);
    }
    menu().updateMenus();
}

void MainViewController::instrumentSelectionCancelled() {
    setShowing(Popover::InstrumentChooser, false);
    refreshHighlights();
    changed();
}

void MainViewController::showHelp() {
    // An empty context makes helpPage fall back to the hub's current context.
    helpContext_.clear();
    setShowing(Popover::Help, true);
    changed();
}

void MainViewController::showHelpForItem(const std::string& page) {
    helpContext_ = page;
    setShowing(Popover::Help, true);
    changed();
}

std::string MainViewController::helpPage() const {
    // A page given by showHelpForItem wins over the hub's context.
    return helpContext_.empty() ? deps_.hub.context() : helpContext_;
}

void MainViewController::updateSettings() {
    setShowing(Popover::Settings, false);
    refresh();
    if (auto* board = fretboard()) {
        const int before = board->clearFretboardMode();
        // The display mode is compared before and after, since setting a new one clears the board.
        setFretboardDisplayMode(*board);
        // A new display mode cleared the board.
        if (board->clearFretboardMode() != before) redrawShown();
    }
    changed();
}

void MainViewController::setShowingMetronome(bool v) {
    setShowing(Popover::Metronome, v);
    refreshHighlights();
    changed();
}

void MainViewController::setShowingInstrumentTuner(bool v) {
    setShowing(Popover::Tuner, v);
    refreshHighlights();
    changed();
}

void MainViewController::setShowingInstruments(bool v) {
    setShowing(Popover::InstrumentChooser, v);
    refreshHighlights();
    changed();
}

void MainViewController::refreshHighlights() {
    const int mode = hub().showNotesMode();
    toolbar_.settingsHighlighted = showing(Popover::Settings);
    // Minimised, the metronome's button stays lit while it plays.
    toolbar_.metronomeHighlighted = showing(Popover::Metronome) || metronomeRunning();
    toolbar_.tunerHighlighted = showing(Popover::Tuner);
    // The toolbar's instrument and tuning buttons are the main board's.
    toolbar_.instrumentHighlighted = showing(Popover::InstrumentChooser) && chooserSlot_ == 1;
    toolbar_.tuningHighlighted =
        (showing(Popover::StringTuner) && tunerSlot_ == 1) || hub().alternateTuning();
    toolbar_.fingeringHighlighted = hub().showChordFingering();
    // showOrHideNotes also sets this field when it draws notes.
    toolbar_.notesHighlighted = mode > 0;
    toolbar_.notesGlow = showNotesGlow(mode);
    toolbar_.fretlightHighlighted = showing(Popover::FretlightConfig);
    toolbar_.scaleTableHighlighted = showing(Popover::ScaleTable);
    toolbar_.instrumentListHighlighted = showing(Popover::InstrumentList);
    toolbar_.capoHighlighted = fretboard() && fretboard()->capoVisible();
    toolbar_.octaveText = octaveText(octave_);
}

void MainViewController::changed() {
    // The primary listener runs before the extra ones.
    if (listener_) listener_();
    if (extraListeners_.empty()) return;
    // A listener may remove itself (or another) while it runs.
    const auto listeners = extraListeners_;
    for (const auto& [id, listener] : listeners)
        if (extraListeners_.count(id)) listener();
}

std::uint64_t MainViewController::addChangeListener(std::function<void()> listener) {
    // Each call takes a fresh id from the counter; removing an unknown id does nothing.
    const std::uint64_t id = nextListenerId_++;
    extraListeners_.emplace(id, std::move(listener));
    return id;
}

void MainViewController::removeChangeListener(std::uint64_t id) {
    extraListeners_.erase(id);
}

}  // namespace doveded
