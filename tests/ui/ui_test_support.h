#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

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
    explicit FakeFretboard(const Clock& clock) : clock_(clock) {}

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
    bool capo = false;
    bool piano = false;

    void playKeyboardNote(int note, double) override { keys.emplace_back(clock_.now(), note); }
    void strumString(int string) override { strums.emplace_back(clock_.now(), string); }
    int numberOfStrings() const override { return static_cast<int>(openNotes.size()); }
    int openNoteForString(int string) const override {
        return openNotes.at(static_cast<std::size_t>(string));
    }
    bool isPiano() const override { return piano; }
    void setStringUnused(int string) override { unused.push_back(string); }
    void setChosenNote(int string, int note) override { chosen.emplace_back(string, note); }
    void showFingerPositions(const std::vector<int>&) override { shown.push_back("fingers"); }
    void showNotePositions(const std::vector<int>&) override { shown.push_back("notes"); }
    void resetOrigin() override {}
    int clearFretboardMode() const override { return displayMode; }
    void setClearFretboardMode(int mode) override { displayMode = mode; }
    void clearNotes() override { ++clears; }
    void showButtonsScaleDef(int, const std::vector<int>&) override { shown.push_back("scale"); }
    void playNextNoteDirection() override { ++nextNoteSteps; }
    bool capoVisible() const override { return capo; }
    void setCapoVisible(bool visible) override { capo = visible; }
    void clearAndSend() override { ++lightsCleared; }

  private:
    const Clock& clock_;
};

// The frame as the application puts it together, on virtual time: hub, menu, tab controller,
// application delegate, note players rendering offline, and the fretboards.
struct Frame {
    TempDir dir;
    TestPlatform platform{Paths{resourcesFolder(), dir / "config", dir / "data", dir / "docs"}};
    DovededSharedData hub{platform};
    MenuController menu{platform};
    RootController root{hub};
    AppDelegate app{hub, root, menu, AppInfo{"1.2.3", "45", "org.doveded.Doveded"}};
    FakeFretboard fretboard{platform.clock()};
    FakeFretboard fretboard2{platform.clock()};
    std::vector<std::vector<std::uint8_t>> midiSent;
    std::unique_ptr<NotePlayerBank> players;

    Frame() {
        SoundEngineConfig config;
        config.output.live = false;
        config.resources = resourcesFolder();
        SoundFontSearch search;
        search.resources = config.resources;
        const auto found = locateSoundFont(search);
        config.soundFont = found.file;
        config.soundFontProblem = found.problem;
        players = std::make_unique<NotePlayerBank>(NotePlayerContext{
            hub.settings(), platform.clock(), platform.mainQueue(), hub.queuePlayNotes(),
            &platform.notifications(), config, [](const std::string&) {},
            [this](std::span<const std::uint8_t> bytes) {
                midiSent.emplace_back(bytes.begin(), bytes.end());
            }});
    }

    // The screens reach the delegate as they go.
    ~Frame() { root.clearTabs(); }

    ScreenDependencies deps() {
        return ScreenDependencies{hub, menu, &app, &root, &fretboard, &fretboard2, players.get()};
    }
};

}  // namespace doveded::testing
