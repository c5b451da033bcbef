#include "app/screen_set.h"

#include <QQmlEngine>

#include "app/app_controller.h"
#include "app/chords_screen.h"

namespace doveded {

ScreenSet::ScreenSet(DovededSharedData& hub, AppFrame& frame)
    : chords_(std::make_unique<ChordsScreen>(hub, frame)) {}

ScreenSet::~ScreenSet() = default;

void ScreenSet::install(QQmlEngine& engine, AppController& app) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    app.setChordsScreen(chords_.get());
}

void ScreenSet::uninstall(AppController& app) {
    app.setChordsScreen(nullptr);
}

}  // namespace doveded
