#pragma once

#include "ui/app_delegate.h"
#include "ui/main_view_controller.h"
#include "ui/menu_controller.h"
#include "ui/root_controller.h"
#include "ui/screen_ports.h"

namespace doveded {

// The frame put together: the menu registry, the tab controller, the application delegate and
// the screens' way to the hub's note players.
// The window layer makes one after the hub and drops it before the hub; the screens go first.
class AppFrame {
  public:
    struct Options {
        AppInfo info;
        AppLinks links;
        bool phoneSized = false;
    };

    AppFrame(DovededSharedData& hub, Options options);
    ~AppFrame();
    AppFrame(const AppFrame&) = delete;
    AppFrame& operator=(const AppFrame&) = delete;

    MenuController& menu() { return menu_; }
    RootController& root() { return root_; }
    AppDelegate& app() { return app_; }
    NotePlayerSource& players() { return players_; }

    // What a screen is made with, over the given fretboard views (either may be absent).
    ScreenDependencies screenDependencies(ScreenFretboard* main, ScreenFretboard* second);
    // The screen base is the Chords screen until that screen's own presenter registers.
    void registerChordsScreen(ScreenFretboard* main, ScreenFretboard* second);

  private:
    DovededSharedData& hub_;
    MenuController menu_;
    RootController root_;
    AppDelegate app_;
    HubNotePlayers players_;
};

}  // namespace doveded
