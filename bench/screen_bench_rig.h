// A feature screen's presenter for a benchmark: a fresh hub on a virtual-time platform and
// temporary folders, its own note players rendering offline (no audio device is touched), and
// the main board, on one instrument.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "fretboard/fretboard_view.h"
#include "midi/midi_output.h"
#include "platform/platform.h"
#include "sound/sound_font.h"
#include "store/doveded_shared_data.h"
#include "ui/main_view_controller.h"
#include "ui/menu_controller.h"
#include "ui/screen_ports.h"

namespace doveded::bench {

inline std::filesystem::path resources() {
    if (const char* env = std::getenv("DOVEDED_RESOURCES")) return env;
    return defaultResourcesFolder();
}

template <class Presenter>
struct ScreenBenchRig {
    std::filesystem::path dir;
    TestPlatform platform;
    DovededSharedData hub{platform};
    MenuController menu{platform};
    std::unique_ptr<HubNotePlayers> players;
    std::unique_ptr<FretboardView> board;
    std::unique_ptr<Presenter> screen;

    // prepare: what the hub holds before the board and the screen are made (a key, a setting).
    ScreenBenchRig(const std::string& name, const std::string& instrument,
                   const std::function<void(DovededSharedData&)>& prepare = {})
        : dir(std::filesystem::temp_directory_path() / (name + "_" + std::to_string(::getpid()))),
          platform{Paths{resources(), dir / "config", dir / "data", dir / "docs"}} {
        SoundEngineConfig config;
        config.output.live = false;
        config.resources = resources();
        SoundFontSearch search;
        search.resources = config.resources;
        const auto found = locateSoundFont(search);
        config.soundFont = found.file;
        config.soundFontProblem = found.problem;
        hub.setAudioFactories({[config] { return config; },
                               [] { return std::vector<std::unique_ptr<MidiBackend>>{}; }});
        players = std::make_unique<HubNotePlayers>(hub);
        hub.settings().setCurrentInstrument(instrument);
        hub.setCurrentInstrument(instrument);
        if (prepare) prepare(hub);
        board = std::make_unique<FretboardView>(hub, players.get());
        screen = std::make_unique<Presenter>(
            ScreenDependencies{hub, menu, nullptr, nullptr, board.get(), nullptr, players.get()});
    }
    ScreenBenchRig(const ScreenBenchRig&) = delete;
    ScreenBenchRig& operator=(const ScreenBenchRig&) = delete;
    ~ScreenBenchRig() {
        screen.reset();
        board.reset();
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    // The screen loaded and in front, as the tab controller brings it, then settled for that
    // many seconds of virtual time.
    void show(double settle) {
        screen->viewDidLoad();
        screen->viewWillAppear();
        screen->viewDidAppear();
        platform.advance(settle);
    }
};

}  // namespace doveded::bench
