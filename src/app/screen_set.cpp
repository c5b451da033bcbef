#include "app/screen_set.h"

#include <QQmlEngine>

#include "app/app_controller.h"
#include "app/chords_screen.h"
#include "app/screen_choosers.h"
#include "app/vguitar/virtual_guitar_screen.h"
#include "fretlight/virtual_guitar_feed.h"
#include "store/doveded_shared_data.h"

namespace doveded {

ScreenSet::ScreenSet(DovededSharedData& hub, AppFrame& frame)
    : hub_(hub),
      chords_(std::make_unique<ChordsScreen>(hub, frame)),
      feed_(std::make_unique<VirtualGuitarFeed>(hub.platform().clock())),
      virtualGuitar_(std::make_unique<VirtualGuitarScreen>(hub, *feed_)) {}

ScreenSet::~ScreenSet() {
    // The views first, then what they show.
    choosers_.reset();
    virtualGuitar_.reset();
    feed_.reset();
    chords_.reset();
}

BleCentralFactory ScreenSet::bluetooth(BleCentralFactory platform) {
    return feed_->centralFactory(std::move(platform));
}

void ScreenSet::install(QQmlEngine& engine, AppController& app) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (!choosers_) choosers_ = std::make_unique<ScreenChoosers>(hub_, app.screenBase());
    app.setViews({chords_.get(), choosers_.get(), virtualGuitar_.get()});
}

void ScreenSet::uninstall(AppController& app) {
    app.setViews({});
}

}  // namespace doveded
