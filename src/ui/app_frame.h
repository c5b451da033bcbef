#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

#include "ui/app_delegate.h"
#include "ui/main_view_controller.h"
#include "ui/menu_controller.h"
#include "ui/root_controller.h"
#include "ui/screen_ports.h"

namespace doveded {

// The frame put together: the menu registry, the tab controller, the application delegate and
// the note players, wired to the hub (the players release their voices on memory pressure).
// The window layer makes one after the hub and drops it before the hub; the screens go first.
class AppFrame {
  public:
    struct Options {
        AppInfo info;
        AppLinks links;
        bool phoneSized = false;
        // The note players' engine and where their MIDI goes.
        SoundEngineConfig engine;
        std::function<void(std::span<const std::uint8_t>)> sendMidi;
        std::function<void(const std::string&)> playClick;
    };

    AppFrame(DovededSharedData& hub, Options options);
    ~AppFrame();
    AppFrame(const AppFrame&) = delete;
    AppFrame& operator=(const AppFrame&) = delete;

    MenuController& menu() { return menu_; }
    RootController& root() { return root_; }
    AppDelegate& app() { return app_; }
    NotePlayerBank& players() { return *players_; }

    // What a screen is made with, over the given fretboard views (either may be absent).
    ScreenDependencies screenDependencies(ScreenFretboard* main, ScreenFretboard* second);
    // The screen base is the Chords screen until that screen's own presenter registers.
    void registerChordsScreen(ScreenFretboard* main, ScreenFretboard* second);

  private:
    DovededSharedData& hub_;
    MenuController menu_;
    RootController root_;
    AppDelegate app_;
    std::shared_ptr<NotePlayerBank> players_;
};

}  // namespace doveded
