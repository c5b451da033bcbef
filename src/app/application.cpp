#include "app/application.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/app_controller.h"
#include "app/memory_pressure_source.h"
#include "app/qt_main_queue.h"
#include "app/screen_set.h"
#include "fretlight/qt/qt_ble_central.h"
#include "platform/document_requests.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "store/doveded_shared_data.h"
#include "tuner/qt/shared_audio_controller.h"
#include "ui/app_frame.h"

namespace {

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

long long processCpuNs() {
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// Resident and peak resident memory in kilobytes, from the kernel's view of this process.
std::pair<long, long> residentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    long rss = 0, hwm = 0;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) rss = std::stol(line.substr(6));
        if (line.rfind("VmHWM:", 0) == 0) hwm = std::stol(line.substr(6));
    }
    return {rss, hwm};
}

}  // namespace

namespace doveded {

int runApplication(int argc, char** argv) {
    QGuiApplication::setApplicationName("Doveded");
    QGuiApplication::setOrganizationDomain("doveded.org");
    QGuiApplication app(argc, argv);

    const QStringList args = app.arguments();
    const bool quitAfterFirstFrame = args.contains("--quit-after-first-frame");
    // Quits once the screen in front has been built (in the background) and drawn.
    const bool quitWhenReady = args.contains("--quit-when-ready");
    const bool reportStartup = args.contains("--report-startup");
    // Stays idle this long after the screen in front is drawn, reports the processor time it
    // used, and quits (for measuring the idle program).
    const int idleIndex = static_cast<int>(args.indexOf("--idle-seconds"));
    const double idleSeconds =
        idleIndex >= 0 && idleIndex + 1 < args.size() ? args.at(idleIndex + 1).toDouble() : 0.0;

    // A song named on the command line ("doveded song.mid") is played on the Jam screen, on
    // which the window opens.
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg.startsWith(QStringLiteral("--"))) continue;
        if (i > 0 && args.at(i - 1) == QStringLiteral("--idle-seconds")) continue;
        doveded::DocumentRequests::shared().request(
            std::filesystem::absolute(arg.toStdString()));
        break;
    }

    doveded::SteadyClock queueClock;
    auto platform = std::make_unique<doveded::SystemPlatform>(
        doveded::Paths::fromEnvironment(), std::make_unique<doveded::QtMainQueue>(queueClock));
    doveded::DovededSharedData::installSharedPlatform(platform.get());
    auto& hub = doveded::DovededSharedData::sharedInstance();

    doveded::AppFrame::Options frameOptions;
    frameOptions.info = {DOVEDED_VERSION, "", doveded::kAppIdentifier};
    // The rating page and the support address are a distributor's to give, in the settings;
    // without them the Help menu does not offer those rows.
    auto& defaults = hub.platform().defaults();
    frameOptions.links.rating = defaults.text("ratingAddress").value_or("");
    frameOptions.links.support = defaults.text("supportAddress").value_or("");
    auto frame = std::make_unique<doveded::AppFrame>(hub, std::move(frameOptions));
    frame->app().willFinishLaunching();
    frame->app().mainSceneDidBecomeActive();
    // A reset erased the stored values the settings were loaded from.
    hub.settings().load();
    // The screens register with the tab controller before the main window builds the tabs.
    auto screens = std::make_unique<doveded::ScreenSet>(hub, *frame);

    // Our components style every control themselves; the Basic style lets them.
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    doveded::AppController::Options options;
    options.version = QStringLiteral(DOVEDED_VERSION);
    options.audio = [&hub]() -> doveded::AudioController& {
        return doveded::sharedAudioController(hub.queueMain());
    };
    options.bluetooth = screens->bluetooth(doveded::qtBleCentralFactory());
    options.frame = frame.get();
    auto controller = std::make_unique<doveded::AppController>(hub, std::move(options));
    // The desktop's memory warnings reach the root controller, which shows the alert and lets
    // go of what can be built again.
    auto memoryPressure = std::make_unique<doveded::MemoryPressureSource>();
    QObject::connect(memoryPressure.get(), &doveded::MemoryPressureSource::memoryWarning, &app,
                     [&frame] { frame->root().didReceiveMemoryWarning(); });
    memoryPressure->start();

    auto engine = std::make_unique<QQmlApplicationEngine>();
    engine->rootContext()->setContextProperty("app", controller.get());
    screens->install(*engine, *controller);
    QObject::connect(
        engine.get(), &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine->load(QUrl(QStringLiteral("qrc:/Main.qml")));
    if (engine->rootObjects().isEmpty()) return 1;

    auto* window = qobject_cast<QQuickWindow*>(engine->rootObjects().constFirst());
    if (window) {
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
            [=] {
                if (reportStartup) {
                    auto [rss, hwm] = residentKb();
                    std::printf("first-frame-monotonic-ns %lld\nrss-kb %ld\npeak-rss-kb %ld\n",
                                monotonicNs(), rss, hwm);
                    std::fflush(stdout);
                }
                if (quitAfterFirstFrame) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            },
            Qt::SingleShotConnection);
        // The screen in front is built in the background after the first frame: the first
        // frame drawn with it in place ends the start-up.
        auto ready = std::make_shared<bool>(false);
        QObject::connect(window, &QQuickWindow::frameSwapped, &app, [=] {
            if (*ready) return;
            const QObject* view = window->findChild<QObject*>(QStringLiteral("featureView"));
            constexpr int kLoaderLoading = 2;
            if (view && view->property("status").toInt() == kLoaderLoading) return;
            *ready = true;
            if (reportStartup) {
                auto [rss, hwm] = residentKb();
                std::printf("screen-ready-monotonic-ns %lld\nready-rss-kb %ld\n", monotonicNs(),
                            rss);
                std::fflush(stdout);
            }
            if (quitWhenReady) QTimer::singleShot(0, qApp, &QCoreApplication::quit);
            if (idleSeconds > 0) {
                const long long cpu0 = processCpuNs(), wall0 = monotonicNs();
                QTimer::singleShot(static_cast<int>(idleSeconds * 1000.0), qApp, [=] {
                    std::printf("idle-cpu-ns %lld\nidle-wall-ns %lld\n", processCpuNs() - cpu0,
                                monotonicNs() - wall0);
                    std::fflush(stdout);
                    QCoreApplication::quit();
                });
            }
        });
    }

    int status = app.exec();
    // The windows go before the models they show, and those before the hub.
    engine.reset();
    memoryPressure.reset();
    screens->uninstall(*controller);
    frame->root().clearTabs();
    screens.reset();
    controller.reset();
    frame.reset();
    doveded::destroySharedAudioController();
    hub.stopDisplayLink();
    hub.platform().defaults().synchronize();
    doveded::DovededSharedData::destroySharedInstance();
    doveded::DovededSharedData::installSharedPlatform(nullptr);
    return status;
}

}  // namespace doveded
