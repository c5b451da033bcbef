#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace doveded {

class AppFrame;
class DovededSharedData;
class FretboardAdapter;
class MainViewController;

// What a screen is made with: the hub, the frame (menu, tab controller, delegate, players) and
// the hub's two fretboards as the views draw them.
struct ScreenContext {
    DovededSharedData& hub;
    AppFrame& frame;
    FretboardAdapter& board;
    FretboardAdapter& board2;
};

// A feature screen as the program knows it. Each screen's folder defines one function that
// registers it (named in the folder's CMake file); nothing outside the folder names the screen.
struct ScreenRegistration {
    // Its tab: "ChordsVC", and what the tab shows, "Chords". The tab order is the tab table's,
    // whatever order screens register in.
    std::string identifier;
    std::string title;
    // The presenter, over the hub's boards.
    std::function<std::unique_ptr<MainViewController>(ScreenContext&)> presenter;
    // The object its view binds to as `model`, for the presenter just made; it may outlive
    // the presenter (it must then let go of it: MainViewController::lifetime()).
    std::function<std::unique_ptr<QObject>(MainViewController&, ScreenContext&)> viewModel;
    // The view's QML file, made at the window's content size with `model` set.
    QString view;
    // The screen's help page ("chords") and the resource that holds it.
    QString helpTopic;
    QString helpPage;
    // Further pages of the screen's own (a popover's), topic to resource.
    std::vector<std::pair<QString, QString>> moreHelpPages;
};

// The screens the program is built with, in the order they registered.
class ScreenRegistry {
  public:
    // A second registration under an identifier replaces the first.
    void add(ScreenRegistration registration) {
        for (auto& r : screens_) {
            if (r.identifier != registration.identifier) continue;
            r = std::move(registration);
            return;
        }
        screens_.push_back(std::move(registration));
    }
    const std::vector<ScreenRegistration>& screens() const { return screens_; }
    const ScreenRegistration* find(const std::string& identifier) const {
        for (const auto& r : screens_)
            if (r.identifier == identifier) return &r;
        return nullptr;
    }

  private:
    std::vector<ScreenRegistration> screens_;
};

// Every screen the build lists (a generated file calls each screen folder's function).
void registerBuiltScreens(ScreenRegistry& registry);
// The same, made once for the process.
const ScreenRegistry& builtScreens();

}  // namespace doveded
