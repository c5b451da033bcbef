#include "app/application.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQuickWindow>
#include <QTimer>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "app/qt_main_queue.h"
#include "platform/log.h"
#include "platform/platform.h"
#include "store/doveded_shared_data.h"

namespace {

long long monotonicNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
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
    const bool reportStartup = args.contains("--report-startup");

    doveded::SteadyClock queueClock;
    auto platform = std::make_unique<doveded::SystemPlatform>(
        doveded::Paths::fromEnvironment(), std::make_unique<doveded::QtMainQueue>(queueClock));
    doveded::DovededSharedData::installSharedPlatform(platform.get());
    auto& hub = doveded::DovededSharedData::sharedInstance();

    QQmlApplicationEngine engine;
    engine.rootContext()->setContextProperty("appVersion", QStringLiteral(DOVEDED_VERSION));
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/Main.qml")));
    if (engine.rootObjects().isEmpty()) return 1;

    auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().constFirst());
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
    }

    int status = app.exec();
    hub.stopDisplayLink();
    hub.platform().defaults().synchronize();
    doveded::DovededSharedData::destroySharedInstance();
    doveded::DovededSharedData::installSharedPlatform(nullptr);
    return status;
}

}  // namespace doveded
