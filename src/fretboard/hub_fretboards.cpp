#include "fretboard/hub_fretboards.h"

#include <memory>

#include "fretboard/fretboard_view.h"
#include "fretlight/fret_light.h"
#include "store/doveded_shared_data.h"

namespace doveded {

namespace {

void makeViews(DovededSharedData& hub) {
    if (hub.fretboardView()) return;
    // The views play through the hub's note players, the same ones every other part uses.
    auto players = std::make_shared<HubNotePlayers>(hub);
    auto main = std::make_shared<FretboardView>(hub, players.get());
    auto second = std::make_shared<FretboardView>(hub, players.get(), /*secondary=*/true);
    hub.setFretboardViews(main, second, players);
    hub.fretlight().setFretboardMarks(main.get());
}

}  // namespace

FretboardView& hubFretboardView(DovededSharedData& hub) {
    makeViews(hub);
    return *hub.fretboardView();
}

FretboardView& hubFretboardView2(DovededSharedData& hub) {
    makeViews(hub);
    return *hub.fretboardView2();
}

}  // namespace doveded
