/*
 * Assembles the menu registry, the tab controller, the delegate and the note players around the
 * hub. Members are built in declaration order, so the menu and the root controller exist before
 * the delegate that binds to them.
 */
#include "ui/app_frame.h"

#include "store/doveded_shared_data.h"

namespace doveded {

AppFrame::AppFrame(DovededSharedData& hub, Options options)
    : hub_(hub),
      menu_(hub.platform(), options.phoneSized),
      root_(hub),
      app_(hub, root_, menu_, std::move(options.info), std::move(options.links)),
      players_(hub) {}

AppFrame::~AppFrame() {
    // The screens reach the delegate, the menu and the players as they go.
    root_.clearTabs();
}

ScreenDependencies AppFrame::screenDependencies(ScreenFretboard* main, ScreenFretboard* second) {
    return ScreenDependencies{hub_, menu_, &app_, &root_, main, second, &players_};
}

void AppFrame::registerChordsScreen(ScreenFretboard* main, ScreenFretboard* second) {
    // The factory keeps this frame and both board pointers, so they must outlive the registration.
    root_.registerScreen("ChordsVC", [this, main, second] {
        return std::make_unique<MainViewController>(screenDependencies(main, second));
    });
}

}  // namespace doveded
