/*
 * Test scaffolding for the UI: a fake fretboard that logs each request the screens make, stamped
 * with a shared virtual clock, a MIDI backend that captures every packet sent, and a Frame that
 * wires the hub, menu, root controller, delegate, two fretboards and note players together.
 * Frame's constructor installs audio factories on the hub, so note players render offline from the
 * located SoundFont and MIDI bytes land in midiSent. Tests reach the screens through deps(), which
 * hands out references and pointers into the Frame, so the Frame must outlive every screen built
 * from them.
 */
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "midi/midi_connection.h"
#include "platform/platform.h"
#include "sound/sound_font.h"
#include "store/doveded_shared_data.h"
#include "support/test_support.h"
#include "ui/app_delegate.h"
#include "ui/main_view_controller.h"
#include "ui/menu_controller.h"
#include "ui/root_controller.h"
#include "ui/screen_ports.h"

namespace doveded::testing {

// A six-string fretboard in standard tuning that records what the screen asks of it, with the
// virtual time of each strum and key.
class FakeFretboard final : public ScreenFretboard {
  public:
    // Only a reference to the clock is kept, so the clock must outlive the fake; each strum and
    // key is stamped with its now() at the moment of the call.
    explicit FakeFretboard(const Clock& clock) : clock_(clock) {}

    // Indexed by string number: numberOfStrings and openNoteForString read this vector, so
    // resizing it changes the string count the screen sees.
    std::vector<int> openNotes{40, 45, 50, 55, 59, 64};
    std::vector<std::pair<double, int>> strums;  // (time, string)
    std::vector<std::pair<double, int>> keys;    // (time, note)
    std::vector<int> unused;
    std::vector<std::pair<int, int>> chosen;  // (string, note)
    std::vector<std::string> shown;           // "fingers" / "notes" / "scale"
    int displayMode = 0;
    int clears = 0;
    int nextNoteSteps = 0;
    int lightsCleared = 0;
    int relabels = 0;
    bool capo = false;
    bool piano = false;
    int frets = 22;
    int defaultsApplied = 0;
    int statesCleared = 0;
    int originFret = 0;
    std::vector<int> notUsedMarks;                      // strings, in order
    std::map<std::pair<int, int>, std::string> titles;  // (string, fret) to title

    // The duration argument is dropped; only the clock time and the note are logged.
    void playKeyboardNote(int note, double) override { keys.emplace_back(clock_.now(), note); }
    void strumString(int string) override { strums.emplace_back(clock_.now(), string); }
    int numberOfStrings() const override { return static_cast<int>(openNotes.size()); }
    int supportedFrets() const override { return frets; }
    int openNoteForString(int string) const override {
        // at() throws std::out_of_range for a string outside openNotes, so a screen asking for
        // string 6 on the six-string board fails loudly.
        return openNotes.at(static_cast<std::size_t>(string));
    }
    bool isPiano() const override { return piano; }
    void setStringUnused(int string) override { unused.push_back(string); }
    void setChosenNote(int string, int note) override { chosen.emplace_back(string, note); }
    void showFingerPositions(const std::vector<int>&) override { shown.push_back("fingers"); }
    void showNotePositions(const std::vector<int>&) override { shown.push_back("notes"); }
    void updateFretboardButtonText() override { ++relabels; }
    void resetOrigin() override {}
    // Round-trips with setClearFretboardMode through displayMode, starting at 0.
    int clearFretboardMode() const override { return displayMode; }
    void setClearFretboardMode(int mode) override { displayMode = mode; }
    // The count is shared with clearFretboardButtonLabels, so tests see one total for both kinds
    // of clear; the lit buttons are dropped as well.
    void clearNotes() override {
        ++clears;
        lights.clear();
    }
    void showButtonsScaleDef(int keyNote, const std::vector<int>&) override {
        shown.push_back("scale");
        scaleKeys.push_back(keyNote);
    }
    std::vector<int> scaleKeys;  // the key's pitch class of each scale shown
    void playNextNoteDirection() override { ++nextNoteSteps; }
    bool capoVisible() const override { return capo; }
    void setCapoVisible(bool visible) override { capo = visible; }
    void clearAndSend() override { ++lightsCleared; }

    // What the rest of the board interface was asked.
    std::string instrumentName = "Electric Guitar";
    // Set by setViewController and used by moveCapo to call back into the screen.
    MainViewController* owner = nullptr;
    int capoFret = 0;
    int instrumentChanges = 0;
    int scaleStops = 0;
    bool noteSelection = false;
    bool stringSelection = false;
    bool canvas = false;
    std::map<std::pair<int, int>, int> lights;  // (string, fret) to action
    void setInstrument(const std::string& name) override {
        instrumentName = name;
        ++instrumentChanges;
    }
    const std::string& instrument() const override { return instrumentName; }
    void setViewController(MainViewController* screen) override { owner = screen; }
    MainViewController* viewController() const override { return owner; }
    int capoPosition() const override { return capoFret; }
    // Negative frets clamp to zero: moveCapo(-2) leaves capoFret 0 with the capo hidden, while
    // moveCapo(3) sets fret 3 and shows it. The owner, if any, is then told the clamped fret, as
    // the screen expects from a real board.
    void moveCapo(int fret) override {
        capoFret = std::max(fret, 0);
        capo = fret > 0;
        if (owner) owner->updateAfterCapoMove(capoFret);
    }
    void resetSelectedNotes() override {}
    void showFingerPositions(const std::optional<Chord>&) override { shown.push_back("fingers"); }
    void showNotePositions(const std::optional<Chord>&) override { shown.push_back("notes"); }
    void showChordTone(const ChordTone&) override { shown.push_back("tones"); }
    void clearFretboardButtonLabels(bool) override { ++clears; }
    void showButtonsScaleDef(const std::string&, const std::vector<int>&) override {
        shown.push_back("scale");
    }
    void storeCurrentState() override {}
    void restoreCurrentState() override {}
    void updateFretboardButtonDefaults() override { ++defaultsApplied; }
    // Resets both the lit buttons and the fret titles, so tests start from an empty board.
    void clearFretboardButtonStateToOn() override {
        ++statesCleared;
        lights.clear();
        titles.clear();
    }
    void assignStringButtonNotUsedImage(int string) override { notUsedMarks.push_back(string); }
    void setFretButtonTitle(int string, int fret, const std::string& title) override {
        titles[{string, fret}] = title;
    }
    void resetOriginForFret(int fret) override { originFret = fret; }
    void showScalePositions(const ScaleLayout&) override { shown.push_back("layout"); }
    void playSelectedScale(const ScaleLayout&, bool) override {}
    void stopPlayScale() override { ++scaleStops; }
    bool playingScale(bool) const override { return false; }
    void showFindNotes(const NoteFinderNotes&) override { shown.push_back("find"); }
    // Highlighting records action 1, the same entry setFretButtonState(1, ...) would make.
    void highlitedNote(int string, int fret) override { lights[{string, fret}] = 1; }
    void clearNote(int string, int fret) override { lights.erase({string, fret}); }
    void setupNoteSelectionMode(bool on) override { noteSelection = on; }
    void setStringSelectionMode(bool on) override { stringSelection = on; }
    void setCanvasMode(bool on) override { canvas = on; }
    // Action 0 removes the entry rather than storing it, so lights holds only non-zero actions and
    // its size counts the lit buttons.
    void setFretButtonState(int action, int string, int fret) override {
        if (action == 0)
            lights.erase({string, fret});
        else
            lights[{string, fret}] = action;
    }
    void toggleFretButtonStateWithState(int string, int fret, int action) override {
        // Flips a button: on string 1, fret 3, unlit, with action 2 it stores 2; a second call
        // finds the entry and passes 0, which removes it.
        setFretButtonState(lights.count({string, fret}) ? 0 : action, string, fret);
    }

  private:
    const Clock& clock_;
};

// A MIDI system with one destination that records every packet it is sent.
class RecordingMidi final : public MidiBackend {
  public:
    // Only a reference to the packet list is held, so that list must outlive the backend.
    explicit RecordingMidi(std::vector<std::vector<std::uint8_t>>& sent) : sent_(sent) {}
    std::string systemName() const override { return "Test"; }
    std::vector<std::string> scanDestinations() override { return {"Synth"}; }
    // The destination name is ignored; every packet is copied in send order into one list, and an
    // empty optional is returned.
    std::optional<std::string> send(const std::string&,
                                    std::span<const std::uint8_t> bytes) override {
        sent_.emplace_back(bytes.begin(), bytes.end());
        return std::nullopt;
    }
    // The session port never opens, so the hub's output goes only through send.
    bool openSessionPort(const std::string&) override { return false; }
    void closeSessionPort() override {}
    bool sessionPortOpen() const override { return false; }
    std::optional<std::string> sendToSession(std::span<const std::uint8_t>) override {
        return std::nullopt;
    }

  private:
    std::vector<std::vector<std::uint8_t>>& sent_;
};

// The note players' engine rendering offline with the shipped SoundFont.
inline SoundEngineConfig offlineEngine() {
    SoundEngineConfig config;
    // Live output is off, so the engine renders without a sound device.
    config.output.live = false;
    config.resources = resourcesFolder();
    SoundFontSearch search;
    search.resources = config.resources;
    // The SoundFont is searched for in the resources folder; a failed search is passed along in
    // soundFontProblem rather than stopping here.
    const auto found = locateSoundFont(search);
    config.soundFont = found.file;
    config.soundFontProblem = found.problem;
    return config;
}

// The hub's note players render offline and its MIDI output goes to `sent`.
inline void useOfflineSound(DovededSharedData& hub, std::vector<std::vector<std::uint8_t>>& sent) {
    // The hub calls these factories later, and the MIDI factory captures sent by reference, so the
    // list must stay alive as long as the hub can build or use a backend.
    hub.setAudioFactories({[] { return offlineEngine(); },
                           [&sent] {
                               std::vector<std::unique_ptr<MidiBackend>> backends;
                               backends.push_back(std::make_unique<RecordingMidi>(sent));
                               return backends;
                           }});
}

// The frame as the application puts it together, on virtual time: hub, menu, tab controller,
// application delegate, the hub's note players rendering offline, and the fretboards.
struct Frame {
    // Members are built in declaration order and destroyed in reverse: dir comes first so the
    // platform's folders exist, and midiSent precedes hub so it is destroyed after it.
    TempDir dir;
    // Configuration, data and documents go in separate folders inside the temporary directory,
    // while resources come from the shipped folder.
    TestPlatform platform{Paths{resourcesFolder(), dir / "config", dir / "data", dir / "docs"}};
    // What the hub's MIDI output sent; it outlives the hub, whose last notes may still go out.
    std::vector<std::vector<std::uint8_t>> midiSent;
    DovededSharedData hub{platform};
    MenuController menu{platform};
    RootController root{hub};
    AppDelegate app{hub, root, menu, AppInfo{"1.2.3", "45", "org.doveded.Doveded"}};
    FakeFretboard fretboard{platform.clock()};
    FakeFretboard fretboard2{platform.clock()};
    HubNotePlayers players{hub};

    // Runs after every member is built, so the hub exists when its audio factories are set.
    Frame() { useOfflineSound(hub, midiSent); }

    // The screens reach the delegate as they go.
    ~Frame() { root.clearTabs(); }

    ScreenDependencies deps() {
        // Every pointer points into this Frame, so the dependencies are valid only while it lives.
        return ScreenDependencies{hub, menu, &app, &root, &fretboard, &fretboard2, &players};
    }
};

}  // namespace doveded::testing
