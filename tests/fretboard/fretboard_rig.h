#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fretboard/fretboard_view.h"
#include "ui/ui_test_support.h"

namespace doveded::testing {

// The application's frame on virtual time with a real fretboard view in place of the
// recording one, the screen base (or a screen) reporting to it, and the strums it animates.
// A screen that records what the board reports to it.
class ReportingScreen final : public MainViewController {
  public:
    using MainViewController::MainViewController;
    void setChordDetectorText(const std::string& text) override { detectorTexts.push_back(text); }
    void stringSelected(int string, int) override { selectedStrings.push_back(string); }
    void updateAfterCapoMove(int fret) override { capoMoves.push_back(fret); }
    void stopAllPlaying() override { ++playingStops; }
    std::vector<std::string> detectorTexts;
    std::vector<int> selectedStrings;
    std::vector<int> capoMoves;
    int playingStops = 0;
};

struct FretboardRig {
    Frame frame;
    FretboardView view{frame.hub, &frame.players};
    std::vector<std::pair<double, int>> strums;  // (virtual time, string)

    explicit FretboardRig(const std::string& instrument = "Electric Guitar") {
        useInstrument(instrument);
        view.onStrum = [this](int string) {
            strums.emplace_back(frame.platform.clock().now(), string);
        };
    }
    void useInstrument(const std::string& instrument) {
        frame.hub.settings().setCurrentInstrument(instrument);
        frame.hub.setCurrentInstrument(instrument);
        view.setInstrument(instrument);
    }
    ScreenDependencies deps() {
        return ScreenDependencies{frame.hub, frame.menu,        &frame.app,    &frame.root,
                                  &view,     &frame.fretboard2, &frame.players};
    }
};

}  // namespace doveded::testing
