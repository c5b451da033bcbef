/*
 * Builds the hub's two fretboard adapters and the virtual guitar with its feed. It registers a
 * factory for every built screen with the frame's tab controller. When the tab controller calls a
 * factory, makeScreen builds the presenter from the shared ScreenContext and stores its view model
 * under the screen's identifier. viewModel and viewSource read that map. install makes the
 * choosers and hands the window layer lookups into this object; the destructor unregisters the
 * factories before tearing everything down in dependency order.
 */
#include "app/screen_set.h"

#include <QQmlEngine>

#include "app/app_controller.h"
#include "app/screen_choosers.h"
#include "app/vguitar/virtual_guitar_screen.h"
#include "fretboard/hub_fretboards.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "fretlight/virtual_guitar_feed.h"
#include "store/doveded_shared_data.h"
#include "ui/app_frame.h"

namespace doveded {

const ScreenRegistry& builtScreens() {
    // A function-local static: the registry is built on the first call, and every later caller
    // shares it.
    static const ScreenRegistry registry = [] {
        ScreenRegistry screens;
        registerBuiltScreens(screens);
        return screens;
    }();
    return registry;
}

ScreenSet::ScreenSet(DovededSharedData& hub, AppFrame& frame)
    : hub_(hub),
      frame_(frame),
      board_(std::make_unique<FretboardAdapter>(hubFretboardView(hub), hub)),
      board2_(std::make_unique<FretboardAdapter>(hubFretboardView2(hub), hub)),
      feed_(std::make_unique<VirtualGuitarFeed>(hub.platform().clock())),
      virtualGuitar_(std::make_unique<VirtualGuitarScreen>(hub, *feed_)) {
    // The context holds references to both boards, so it is made after them and must be reset
    // before them.
    context_ = std::make_unique<ScreenContext>(ScreenContext{hub, frame, *board_, *board2_});
    // Each factory captures this; the destructor registers nullptr under every identifier so none
    // can call into a destroyed set.
    for (const auto& screen : registry().screens())
        frame.root().registerScreen(screen.identifier,
                                    [this, id = screen.identifier] { return makeScreen(id); });
}

ScreenSet::~ScreenSet() {
    // The tab controller may outlive us: it makes no screen of ours any more.
    for (const auto& screen : registry().screens())
        frame_.root().registerScreen(screen.identifier, nullptr);
    // The views first, then what they show.
    choosers_.reset();
    models_.clear();
    // The virtual guitar screen refers to the feed, so it goes first.
    virtualGuitar_.reset();
    feed_.reset();
    context_.reset();
    board2_.reset();
    board_.reset();
}

std::unique_ptr<MainViewController> ScreenSet::makeScreen(const std::string& identifier) {
    const auto* screen = registry().find(identifier);
    // An unknown identifier or a registration without a presenter factory gives nullptr, and no
    // model is stored.
    if (!screen || !screen->presenter) return nullptr;
    auto presenter = screen->presenter(*context_);
    if (!presenter) return nullptr;
    // Making a screen again replaces, and destroys, its previous view model; a registration
    // without a viewModel stores nullptr.
    models_[identifier] = screen->viewModel ? screen->viewModel(*presenter, *context_) : nullptr;
    return presenter;
}

QObject* ScreenSet::viewModel(const std::string& identifier) const {
    const auto it = models_.find(identifier);
    return it == models_.end() ? nullptr : it->second.get();
}

QString ScreenSet::viewSource(const std::string& identifier) const {
    const auto* screen = registry().find(identifier);
    // Empty unless a view model exists, so the window never loads a view without its model.
    return screen && viewModel(identifier) ? screen->view : QString();
}

BleCentralFactory ScreenSet::bluetooth(BleCentralFactory platform) {
    return feed_->centralFactory(std::move(platform));
}

void ScreenSet::install(QQmlEngine& engine, AppController& app) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    // The choosers are made on the first install only; a later install reuses them.
    if (!choosers_) choosers_ = std::make_unique<ScreenChoosers>(hub_, app.screenBase());
    AppController::Views views;
    views.screenModel = [this](const std::string& id) { return viewModel(id); };
    views.screenView = [this](const std::string& id) { return viewSource(id); };
    views.choosers = choosers_.get();
    views.virtualGuitar = virtualGuitar_.get();
    app.setViews(std::move(views));
}

void ScreenSet::uninstall(AppController& app) {
    // Empty Views make the controller drop its lookups; the models themselves stay here until
    // destruction.
    app.setViews({});
}

}  // namespace doveded
