// Frame time of the drawn fretboard in Qt Quick's software renderer, on the largest instrument
// of the catalogue (8 strings, 24 frets) with a chord shown: a frame of the board as it stands,
// a frame after the chord changes (every position re-marked), and frames while the neck
// scrolls (the whole window repainted). Each frame is a full synchronise-and-render of an offscreen
// window. Aim: every frame within 16 ms.
#include <QtQml/qqmlextensionplugin.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QImage>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "fretboard/fretboard_view.h"
#include "fretboard_qt/fretboard_adapter.h"
#include "instrument/chord.h"
#include "platform/platform.h"
#include "store/doveded_shared_data.h"

Q_IMPORT_QML_PLUGIN(Doveded_FretboardPlugin)

namespace doveded {
namespace {

constexpr const char* kInstrument = "8-String Guitar";

std::filesystem::path resources() {
    if (const char* env = std::getenv("DOVEDED_RESOURCES")) return env;
    return defaultResourcesFolder();
}

std::unique_ptr<QGuiApplication> app;

QGuiApplication& application() {
    if (app) return *app;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_QUICK_BACKEND", "software", 1);
    static int argc = 1;
    static char name[] = "fretboard_frame_bench";
    static char* argv[] = {name, nullptr};
    app = std::make_unique<QGuiApplication>(argc, argv);
    return *app;
}

struct Board {
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("fretboard_frame_bench_" + std::to_string(::getpid()));
    TestPlatform platform{Paths{resources(), dir / "config", dir / "data", dir / "docs"}};
    DovededSharedData hub{platform};
    std::unique_ptr<FretboardView> view;
    std::unique_ptr<FretboardAdapter> adapter;
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> item;

    Board() {
        hub.settings().setCurrentInstrument(kInstrument);
        hub.setCurrentInstrument(kInstrument);
        view = std::make_unique<FretboardView>(hub, nullptr);
        view->setInstrument(kInstrument);
        adapter = std::make_unique<FretboardAdapter>(*view, hub);
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        QQmlComponent component(&engine);
        component.setData(
            "import QtQuick\nimport Doveded.Fretboard\n"
            "Fretboard { required property var adapter; board: adapter; animateScroll: false }",
            QUrl::fromLocalFile(QStringLiteral("/fretboard_frame_bench.qml")));
        item.reset(qobject_cast<QQuickItem*>(component.createWithInitialProperties(
            {{QStringLiteral("adapter"), QVariant::fromValue<QObject*>(adapter.get())}})));
        if (!item) qFatal("%s", qPrintable(component.errorString()));
        window.resize(1280, 320);
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(1280, 320));
        window.show();
        show({-99, 3, 3, 5, 5, 5, 3, 3});
        frame();
    }
    ~Board() {
        item.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void show(std::vector<int> frets) {
        Chord chord(std::span<const int>(frets.data(), frets.size()),
                    hub.getChordTypeDefinition("Major"));
        chord.keyNote = 0;
        view->showFingerPositions(std::optional(chord));
    }
    // One whole frame: pending events and bindings, then synchronise and render.
    void frame() {
        QCoreApplication::processEvents();
        const QImage image = window.grabWindow();
        benchmark::DoNotOptimize(image.constBits());
    }
};

std::unique_ptr<Board> theBoard;

Board& board() {
    if (!theBoard) theBoard = std::make_unique<Board>();
    return *theBoard;
}

// Times each frame as well, so that the worst one is reported beside the mean.
template <typename Change>
void frames(benchmark::State& state, Change change) {
    Board& b = board();
    double worst = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        change(b);
        b.frame();
        worst = std::max(worst, std::chrono::duration<double, std::milli>(
                                    std::chrono::steady_clock::now() - start)
                                    .count());
    }
    state.counters["worst_ms"] = worst;
}

// Nothing changed: what the renderer does for a frame with no dirty region.
void BM_FrameWithChordShown(benchmark::State& state) {
    frames(state, [](Board&) {});
}
BENCHMARK(BM_FrameWithChordShown)->Unit(benchmark::kMillisecond)->UseRealTime();

// Every position re-marked, alternating between two fingerings.
void BM_FrameAfterChordChange(benchmark::State& state) {
    bool flip = false;
    frames(state, [&flip](Board& b) {
        flip = !flip;
        b.show(flip ? std::vector<int>{-99, 3, 3, 5, 5, 5, 3, 3}
                    : std::vector<int>{-99, 8, 8, 10, 10, 9, 8, 8});
    });
}
BENCHMARK(BM_FrameAfterChordChange)->Unit(benchmark::kMillisecond)->UseRealTime();

// The neck scrolled by a few pixels: the whole window is repainted, the costliest frame.
void BM_FrameWhileScrolling(benchmark::State& state) {
    int step = 0;
    frames(state, [&step](Board& b) {
        step = (step + 1) % 200;
        b.item->setProperty("contentX", 3.0 * (step < 100 ? step : 200 - step));
    });
}
BENCHMARK(BM_FrameWhileScrolling)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace doveded

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    // Before any engine or window.
    doveded::application();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // The board and the application go before Qt's own statics do.
    doveded::theBoard.reset();
    doveded::app.reset();
    return 0;
}
