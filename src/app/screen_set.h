#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <memory>
#include <string>

#include "app/screen_registry.h"
#include "fretlight/ble_central.h"

class QQmlEngine;

namespace doveded {

class AppController;
class AppFrame;
class DovededSharedData;
class FretboardAdapter;
class HelpModel;
class ScreenChoosers;
class VirtualGuitarFeed;
class VirtualGuitarScreen;

// The feature screens the program is built with, the hub's two fretboards as the views draw
// them, the small choosers over the screen in front and the virtual light-up guitar. Made after
// the frame and before the AppController (so that the tab list finds the screens and the guitar
// link sees the virtual guitar): every registered screen goes to the tab controller, which makes
// its presenter when it builds the tab list; the screen's view model is made with it. Handed to
// the window layer with install(), taken back with uninstall() once the views are gone, and
// dropped after the tab list was cleared. The program (or test) that shows the views names
// Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin) once, for the drawn fretboard's QML module; the
// screens' own modules are imported by the generated registration.
class ScreenSet {
  public:
    ScreenSet(DovededSharedData& hub, AppFrame& frame);
    ~ScreenSet();
    ScreenSet(const ScreenSet&) = delete;
    ScreenSet& operator=(const ScreenSet&) = delete;

    // The guitar link's centrals: the platform's (empty for none) and the virtual guitar.
    BleCentralFactory bluetooth(BleCentralFactory platform);

    // Lets the engine find the screens' QML modules and gives the window what it shows.
    void install(QQmlEngine& engine, AppController& app);
    // The window's views are gone: the models leave the controller.
    void uninstall(AppController& app);

    const ScreenRegistry& registry() const { return builtScreens(); }
    // The view model of a screen whose presenter exists, or nullptr.
    QObject* viewModel(const std::string& identifier) const;
    QString viewSource(const std::string& identifier) const;
    FretboardAdapter& board() { return *board_; }
    FretboardAdapter& board2() { return *board2_; }
    ScreenChoosers& choosers() { return *choosers_; }
    VirtualGuitarScreen& virtualGuitar() { return *virtualGuitar_; }

  private:
    std::unique_ptr<MainViewController> makeScreen(const std::string& identifier);

    DovededSharedData& hub_;
    AppFrame& frame_;
    std::unique_ptr<FretboardAdapter> board_;
    std::unique_ptr<FretboardAdapter> board2_;
    std::unique_ptr<ScreenContext> context_;
    std::map<std::string, std::unique_ptr<QObject>> models_;
    std::unique_ptr<VirtualGuitarFeed> feed_;
    std::unique_ptr<VirtualGuitarScreen> virtualGuitar_;
    std::unique_ptr<ScreenChoosers> choosers_;
};

}  // namespace doveded
