#pragma once

#include <QString>
#include <memory>
#include <string>
#include <utility>

#include "app/screen_registry.h"
#include "fretboard/fretboard_view.h"
#include "fretboard/hub_fretboards.h"
#include "ui/app_frame.h"

namespace doveded {

// The registration of a screen whose presenter takes the hub's two boards and whose view model
// is made from the presenter and the context. Its QML module is Doveded.Screens.<module>, with
// the view file and the help page <helpTopic>.html at the module's root; helpTopic is the Help
// menu's row name without spaces, in lower case.
template <class Presenter, class ViewModel>
ScreenRegistration screenRegistration(std::string title, const QString& module,
                                      const QString& viewFile, const QString& helpTopic) {
    ScreenRegistration screen;
    screen.identifier = Presenter::kIdentifier;
    screen.title = std::move(title);
    screen.presenter = [](ScreenContext& context) -> std::unique_ptr<MainViewController> {
        return std::make_unique<Presenter>(context.frame.screenDependencies(
            &hubFretboardView(context.hub), &hubFretboardView2(context.hub)));
    };
    screen.viewModel = [](MainViewController& presenter,
                          ScreenContext& context) -> std::unique_ptr<QObject> {
        return std::make_unique<ViewModel>(static_cast<Presenter&>(presenter), context);
    };
    const QString folder = QStringLiteral("/qt/qml/Doveded/Screens/") + module + u'/';
    screen.view = QStringLiteral("qrc:") + folder + viewFile;
    screen.helpTopic = helpTopic;
    screen.helpPage = u':' + folder + helpTopic + QStringLiteral(".html");
    return screen;
}

}  // namespace doveded
