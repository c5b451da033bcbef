/*
 * Qt Quick support for the app tests. All tests share one offscreen, software-rendered
 * QGuiApplication, ended by a gtest environment after the last test. A message handler keeps every
 * warning for tests to drain with takeQtWarnings. Helpers pump events while waiting, find and
 * click items by objectName, scroll them into view, check that popovers fit, and save screenshots.
 * AppHarness builds the platform, hub, audio, frame, controller and QML engine over its own
 * folders, and tears them down in a fixed order.
 */
#include "quick_test_support.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QMutex>
#include <QQmlContext>
#include <QQuickStyle>
#include <QSet>
#include <QTest>
#include <algorithm>
#include <functional>
#include <cstdlib>
#include <deque>
#include <thread>

#include "metronome/click_stream.h"
#include "midi/midi_connection.h"

namespace doveded::testing {

namespace {

// Guards the kept warnings, as Qt may log from any thread.
QMutex warningsMutex;
QStringList warnings;

// Debug and info messages are dropped; anything else is kept as "message (file:line)". The file is
// null when Qt has no location, so an empty name is used.
void keepWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtDebugMsg || type == QtInfoMsg) return;
    QMutexLocker lock(&warningsMutex);
    warnings.append(QStringLiteral("%1 (%2:%3)")
                        .arg(message, QString::fromUtf8(context.file ? context.file : ""))
                        .arg(context.line));
}

// Kept in a function-local static so the environment below can end the application before static
// destruction begins.
std::unique_ptr<QGuiApplication>& applicationSlot() {
    static std::unique_ptr<QGuiApplication> app;
    return app;
}

// The application ends after the last test, while everything it reaches still exists (at exit
// Qt's own cleanup would run after parts of it had gone).
class QuickEnvironment : public ::testing::Environment {
  public:
    void TearDown() override { applicationSlot().reset(); }
};
::testing::Environment* const quickEnvironment =
    ::testing::AddGlobalTestEnvironment(new QuickEnvironment);

}  // namespace

QGuiApplication& quickApplication() {
    auto& app = applicationSlot();
    if (!app)
        app = [] {
            // Qt reads these when the application is built, so they must be set before it.
            setenv("QT_QPA_PLATFORM", "offscreen", 1);
            setenv("QT_QUICK_BACKEND", "software", 1);
            // A runtime folder of our own, as Qt wants one (and private to us).
            static TempDir runtime;
            // Qt warns about a runtime folder not limited to its owner, and any kept warning fails
            // a test. The folder is static, so it lasts for the process. An existing
            // XDG_RUNTIME_DIR is left as is.
            std::filesystem::permissions(runtime.path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace);
            setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 0);
            qInstallMessageHandler(keepWarnings);
            // QGuiApplication keeps a reference to argc and to argv, so both outlive it.
            static int argc = 1;
            static char name[] = "app_tests";
            static char* argv[] = {name, nullptr};
            // The style is set before any engine loads a control.
            QQuickStyle::setStyle(QStringLiteral("Basic"));
            return std::make_unique<QGuiApplication>(argc, argv);
        }();
    return *app;
}

QStringList takeQtWarnings() {
    QMutexLocker lock(&warningsMutex);
    QStringList out;
    // Swapping under the lock empties the shared list and hands back everything logged so far.
    out.swap(warnings);
    return out;
}

// Polls the condition while pumping events for up to 10 ms at a time, sleeping 2 ms between polls.
// At the deadline it checks once more, so a condition met in the last wait still counts.
bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return done();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void spin(std::chrono::milliseconds duration) {
    // The condition is never met, so this just runs the event loop for the duration.
    waitUntil([] { return false; }, duration);
}

// Breadth-first search, so the match nearest the window wins. The seen set stops items reached
// through both trees from being visited twice.
QQuickItem* findItem(QQuickWindow* window, const QString& objectName) {
    if (!window) return nullptr;
    // Items hang off both the object tree (popups, loaders) and the item tree (delegates).
    std::deque<QObject*> queue{window, window->contentItem()};
    QSet<QObject*> seen;
    while (!queue.empty()) {
        QObject* o = queue.front();
        queue.pop_front();
        if (!o || seen.contains(o)) continue;
        seen.insert(o);
        if (auto* item = qobject_cast<QQuickItem*>(o)) {
            if (item->objectName() == objectName) return item;
            for (auto* child : item->childItems()) queue.push_back(child);
        }
        // The content item's parent is the window's root item, whose other children, such as popup
        // overlays, are not under the content item.
        if (o == window && window->contentItem())
            queue.push_back(window->contentItem()->parentItem());
        for (auto* child : o->children()) queue.push_back(child);
    }
    return nullptr;
}

// The popup is found by objectName in the object tree, and only its content item is searched,
// depth-first. It returns null when the popup or its content is missing.
QQuickItem* findPopupItem(QQuickWindow* window, const QString& popup, const QString& objectName) {
    QObject* p = window ? window->findChild<QObject*>(popup) : nullptr;
    auto* content = p ? qvariant_cast<QQuickItem*>(p->property("contentItem")) : nullptr;
    std::function<QQuickItem*(QQuickItem*)> find = [&](QQuickItem* at) -> QQuickItem* {
        if (at->objectName() == objectName) return at;
        for (auto* child : at->childItems())
            if (auto* found = find(child)) return found;
        return nullptr;
    };
    return content ? find(content) : nullptr;
}

QRectF sceneRect(QQuickItem* item) {
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Buttons are Controls buttons or custom items with a clicked() signal and a glow property. Those
// under a nested Flickable are skipped, as their content scrolls and may lie outside the frame by
// design.
std::vector<QQuickItem*> fixedButtonsUnder(QQuickItem* root) {
    auto isButton = [](QQuickItem* i) {
        return i->inherits("QQuickAbstractButton") ||
               (i->metaObject()->indexOfSignal("clicked()") >= 0 &&
                i->metaObject()->indexOfProperty("glow") >= 0);
    };
    auto shown = [](QQuickItem* i) {
        // Any hidden or fully transparent ancestor hides the item, as does zero width or height.
        for (QQuickItem* p = i; p; p = p->parentItem())
            if (!p->isVisible() || p->opacity() == 0.0) return false;
        return i->width() > 0 && i->height() > 0;
    };
    std::vector<QQuickItem*> out;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
        if (at != root && at->inherits("QQuickFlickable")) return;
        if (isButton(at) && shown(at)) out.push_back(at);
        for (auto* c : at->childItems()) walk(c);
    };
    walk(root);
    return out;
}

// One pixel of slack on each side absorbs rounding. Each problem is a readable line: a missing
// popover, a frame outside the window, no visible button, or a button outside the frame.
std::vector<std::string> popoverOverflow(QQuickWindow* window, const QString& popover) {
    std::vector<std::string> problems;
    QObject* p = window ? window->findChild<QObject*>(popover) : nullptr;
    auto* background = p ? qvariant_cast<QQuickItem*>(p->property("background")) : nullptr;
    auto* content = p ? qvariant_cast<QQuickItem*>(p->property("contentItem")) : nullptr;
    if (!background || !content) return {popover.toStdString() + " is not there"};
    const QRectF frame = sceneRect(background).adjusted(-1, -1, 1, 1);
    const QRectF whole(-1, -1, window->width() + 2, window->height() + 2);
    if (!whole.contains(frame)) problems.push_back(popover.toStdString() + " reaches out of the window");
    const auto buttons = fixedButtonsUnder(content);
    if (buttons.empty()) problems.push_back(popover.toStdString() + " shows no button");
    for (QQuickItem* b : buttons) {
        const QRectF r = sceneRect(b);
        if (frame.contains(r)) continue;
        problems.push_back(popover.toStdString() + ": " + b->objectName().toStdString() + " (" +
                           b->property("text").toString().toStdString() + ") at " +
                           std::to_string(static_cast<int>(r.x())) + "," + std::to_string(static_cast<int>(r.y())) +
                           " lies outside");
    }
    return problems;
}

// Only the nearest enclosing Flickable is moved.
void scrollIntoView(QQuickItem* item) {
    // The nearest enclosing Flickable moves its content so that the item is in sight.
    for (QQuickItem* p = item->parentItem(); p; p = p->parentItem()) {
        auto* content = qvariant_cast<QQuickItem*>(p->property("contentItem"));
        if (!content || !p->property("contentY").isValid() || !content->isAncestorOf(item))
            continue;
        const QPointF at = item->mapToItem(content, QPointF(0, 0));
        const double contentHeight = p->property("contentHeight").toDouble();
        const double top = p->property("contentY").toDouble();
        if (at.y() >= top && at.y() + item->height() <= top + p->height()) return;
        // The item lands 20 px below the top, clamped to the scrollable range. An item at y 500 in
        // 1000 of content in a 300-high view gives contentY 480.
        const double y = std::clamp(at.y() - 20.0, 0.0, std::max(0.0, contentHeight - p->height()));
        p->setProperty("contentY", y);
        QCoreApplication::processEvents();
        return;
    }
}

void click(QQuickWindow* window, QQuickItem* item) {
    // An ASSERT failure returns only from click.
    ASSERT_NE(item, nullptr);
    scrollIntoView(item);
    const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    // The click goes to the item's centre after scrolling, so it hits the item and not whatever
    // covers its old place.
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, centre.toPoint());
    // Lets handlers and bindings run before the caller checks the result.
    QCoreApplication::processEvents();
}

// The folder comes from a build-time macro and is created if missing. A failed grab or save is an
// EXPECT failure, so the test continues.
std::filesystem::path screenshot(QQuickWindow* window, const std::string& name) {
    const std::filesystem::path folder = DOVEDED_SCREENSHOT_DIR;
    std::filesystem::create_directories(folder);
    const auto file = folder / (name + ".png");
    const QImage image = window->grabWindow();
    EXPECT_FALSE(image.isNull()) << name;
    EXPECT_TRUE(image.save(QString::fromStdString(file.string()))) << file;
    return file;
}

// Returns the first visible Quick window with this title, or null.
QQuickWindow* windowTitled(const QString& title) {
    for (auto* w : QGuiApplication::topLevelWindows()) {
        auto* quick = qobject_cast<QQuickWindow*>(w);
        if (quick && quick->isVisible() && quick->title() == title) return quick;
    }
    return nullptr;
}

// prepare may fill the folders before the platform reads them. Without an audio function, the
// harness makes its own controller over a buffer input and hands the controller a lambda to it.
AppHarness::AppHarness(std::function<AudioController&()> audio, std::vector<std::string> screens,
                       bool programScreens, const std::function<void(const Paths&)>& prepare) {
    quickApplication();
    Paths paths;
    paths.resources = resourcesFolder();
    paths.config = dir_ / "config";
    paths.data = dir_ / "data";
    paths.documents = dir_ / "documents";
    if (prepare) prepare(paths);
    platform_ = std::make_unique<SystemPlatform>(paths, std::make_unique<QtMainQueue>(clock_));
    hub_ = std::make_unique<DovededSharedData>(*platform_);
    if (!audio) {
        auto input = std::make_unique<BufferAudioInput>();
        microphone_ = input.get();
        audio_ = std::make_unique<AudioController>(std::move(input), hub_->queueMain());
        audio = [this]() -> AudioController& { return *audio_; };
    }
    // Offline note players, and no MIDI system: what a machine without them sees.
    hub_->setAudioFactories(
        {[resources = paths.resources] { return offlineClickConfig(resources); },
         [] { return std::vector<std::unique_ptr<MidiBackend>>{}; }});
    AppFrame::Options frameOptions;
    frameOptions.info = {"1.0-test", "", kAppIdentifier};
    frame_ = std::make_unique<AppFrame>(*hub_, std::move(frameOptions));
    for (const auto& id : screens) {
        // Each registered id makes a main view controller from the frame's dependencies.
        frame_->root().registerScreen(id, [this] {
            return std::make_unique<MainViewController>(
                frame_->screenDependencies(nullptr, nullptr));
        });
    }
    // The launch calls run before ScreenSet is built over the frame.
    frame_->app().willFinishLaunching();
    frame_->app().mainSceneDidBecomeActive();
    if (programScreens) screens_ = std::make_unique<ScreenSet>(*hub_, *frame_);
    AppController::Options options;
    options.version = QStringLiteral("1.0-test");
    options.frame = frame_.get();
    options.audio = std::move(audio);
    // No Bluetooth but the virtual guitar of the program's screens.
    if (screens_) options.bluetooth = screens_->bluetooth({});
    controller_ = std::make_unique<AppController>(*hub_, std::move(options));
    engine_ = std::make_unique<QQmlApplicationEngine>();
    // The engine is made after the controller so the controller can be exposed to QML as "app".
    engine_->rootContext()->setContextProperty("app", controller_.get());
    if (screens_) screens_->install(*engine_, *controller_);
}

AppHarness::~AppHarness() {
    // The engine goes first so that no QML still refers to the controller. Processing events then
    // runs the deletions it deferred.
    engine_.reset();
    // Windows made by the views without a parent go with their objects' owners.
    QCoreApplication::processEvents();
    if (screens_) screens_->uninstall(*controller_);
    frame_->root().clearTabs();
    screens_.reset();
    controller_.reset();
    frame_.reset();
    audio_.reset();
    // The display link is stopped before the hub is destroyed.
    hub_->stopDisplayLink();
    hub_.reset();
    platform_.reset();
}

AudioController& AppHarness::audioController() {
    // Only valid when the constructor made its own controller, that is, when no audio function was
    // passed.
    return *audio_;
}

QQuickWindow* AppHarness::loadMain() {
    engine_->load(QUrl(QStringLiteral("qrc:/Main.qml")));
    // Returns null when Main.qml gave no root object, or when its first root is not a window.
    if (engine_->rootObjects().isEmpty()) return nullptr;
    return qobject_cast<QQuickWindow*>(engine_->rootObjects().constFirst());
}

}  // namespace doveded::testing
