#pragma once

#include <memory>

#include "fretlight/ble_central.h"

class QQmlEngine;

namespace doveded {

class AppController;
class AppFrame;
class ChordsScreen;
class DovededSharedData;
class ScreenChoosers;
class VirtualGuitarFeed;
class VirtualGuitarScreen;

// The feature screens the program has and the views that go with them: the Chords screen, the
// small choosers over the screen in front, and the virtual light-up guitar. Made after the
// frame and before the AppController (so that the tab list finds the screens and the guitar
// link sees the virtual guitar), handed to the window layer with install(), taken back with
// uninstall() once the views are gone, and dropped before the controller. The program (or
// test) that shows them names Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin) once, for the drawn
// fretboard's statically linked QML module.
class ScreenSet {
  public:
    ScreenSet(DovededSharedData& hub, AppFrame& frame);
    ~ScreenSet();
    ScreenSet(const ScreenSet&) = delete;
    ScreenSet& operator=(const ScreenSet&) = delete;

    // The guitar link's centrals: the platform's (empty for none) and the virtual guitar.
    BleCentralFactory bluetooth(BleCentralFactory platform);

    // Lets the engine find the screens' QML modules and gives their view models to the window.
    void install(QQmlEngine& engine, AppController& app);
    // The window's views are gone: the models leave the controller.
    void uninstall(AppController& app);

    ChordsScreen& chords() { return *chords_; }
    ScreenChoosers& choosers() { return *choosers_; }
    VirtualGuitarScreen& virtualGuitar() { return *virtualGuitar_; }

  private:
    DovededSharedData& hub_;
    std::unique_ptr<ChordsScreen> chords_;
    std::unique_ptr<VirtualGuitarFeed> feed_;
    std::unique_ptr<VirtualGuitarScreen> virtualGuitar_;
    std::unique_ptr<ScreenChoosers> choosers_;
};

}  // namespace doveded
