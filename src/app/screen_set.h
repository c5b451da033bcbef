#pragma once

#include <memory>

class QQmlEngine;

namespace doveded {

class AppController;
class AppFrame;
class ChordsScreen;
class DovededSharedData;

// The feature screens the program has and the views that go with them. The program (or test)
// that shows them names Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin) once, for the drawn
// fretboard's statically linked QML module. Made after the frame and
// before the main window connects (so that the tab list finds their screens), handed to the
// window layer with install(), and dropped after the views and before the frame.
class ScreenSet {
  public:
    ScreenSet(DovededSharedData& hub, AppFrame& frame);
    ~ScreenSet();
    ScreenSet(const ScreenSet&) = delete;
    ScreenSet& operator=(const ScreenSet&) = delete;

    // Lets the engine find the screens' QML modules and gives their view models to the window.
    void install(QQmlEngine& engine, AppController& app);
    // The window's views are gone: the models leave the controller.
    void uninstall(AppController& app);

    ChordsScreen& chords() { return *chords_; }

  private:
    std::unique_ptr<ChordsScreen> chords_;
};

}  // namespace doveded
