#pragma once

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/app_controller.h"
#include "app/qt_main_queue.h"
#include "app/screen_set.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "store/doveded_shared_data.h"
#include "support/test_support.h"
#include "tuner/audio_controller.h"
#include "tuner/buffer_audio_input.h"
#include "ui/app_frame.h"

namespace doveded::testing {

// The process's GUI application, offscreen and software-rendered, made on first use, with a
// message handler that keeps every Qt warning (QML's among them) for the test to check.
QGuiApplication& quickApplication();
// The warnings and errors Qt reported since the last call, which empties the list.
QStringList takeQtWarnings();

// Runs the event loop until the condition holds or the time is up; returns the condition.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::milliseconds(5000));
// Runs the event loop for a while.
void spin(std::chrono::milliseconds duration);

// The item of that object name in the window (popups and delegates included), or nullptr.
QQuickItem* findItem(QQuickWindow* window, const QString& objectName);
// The item of that object name inside one popup of the window (popups are found by their
// object name in the window's object tree), or nullptr: for the buttons every popover has, such
// as "popoverClose" and "popoverHelp".
QQuickItem* findPopupItem(QQuickWindow* window, const QString& popup, const QString& objectName);
// The item's rectangle in the window's coordinates.
QRectF sceneRect(QQuickItem* item);
// The buttons shown under an item that a user reaches without scrolling: those inside a
// scrolling list or pane are left out (reached by scrolling it, by nature).
std::vector<QQuickItem*> fixedButtonsUnder(QQuickItem* root);
// Checks that the popover (by object name, open) lies inside the window and each of its fixed
// buttons inside the popover; returns what lies outside, one line each.
std::vector<std::string> popoverOverflow(QQuickWindow* window, const QString& popover);
// A click in the middle of the item, as the user's touch would land.
void click(QQuickWindow* window, QQuickItem* item);
// Saves what the window shows under the build folder's screenshots, as <name>.png; returns the
// file.
std::filesystem::path screenshot(QQuickWindow* window, const std::string& name);
// The visible top-level Quick window of that title, or nullptr.
QQuickWindow* windowTitled(const QString& title);

// The application as the program builds it, on temporary folders: the hub over the Qt main
// queue, the windows' models, and the QML engine with the "app" context object. The tuner
// listens to samples held in memory.
class AppHarness {
  public:
    // screens: identifiers of feature screens to register (the screen base stands in for each).
    // programScreens: the feature screens and views the program has, as it makes them (the
    // test then names Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin)).
    // prepare: called with the folders before the hub exists (files of an earlier run placed
    // there are what the program finds, as the hub opens its store while starting).
    explicit AppHarness(std::function<AudioController&()> audio = {},
                        std::vector<std::string> screens = {}, bool programScreens = false,
                        const std::function<void(const Paths&)>& prepare = {});
    ~AppHarness();

    DovededSharedData& hub() { return *hub_; }
    AppController& app() { return *controller_; }
    AppFrame& frame() { return *frame_; }
    QQmlApplicationEngine& engine() { return *engine_; }
    BufferAudioInput& microphone() { return *microphone_; }
    AudioController& audioController();
    // The program's screens; only with programScreens.
    ScreenSet& screens() { return *screens_; }

    // Loads the main window; nullptr when it fails.
    QQuickWindow* loadMain();

  private:
    TempDir dir_;
    SteadyClock clock_;
    std::unique_ptr<SystemPlatform> platform_;
    std::unique_ptr<DovededSharedData> hub_;
    BufferAudioInput* microphone_ = nullptr;
    std::unique_ptr<AudioController> audio_;
    std::unique_ptr<AppFrame> frame_;
    std::unique_ptr<ScreenSet> screens_;
    std::unique_ptr<AppController> controller_;
    std::unique_ptr<QQmlApplicationEngine> engine_;
};

}  // namespace doveded::testing
