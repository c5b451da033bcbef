#include "sound/audio_output.h"

#include <fluidsynth.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/log.h"
#include "sound/synthesizer.h"

namespace doveded {

namespace {

const std::vector<std::string> kUsualOrder = {"pulseaudio", "pipewire", "alsa", "jack"};

std::vector<std::string> availableDrivers() {
    routeFluidSynthLog();
    std::vector<std::string> names;
    fluid_settings_t* s = new_fluid_settings();
    if (!s) return names;
    fluid_settings_foreach_option(
        s, "audio.driver", &names, [](void* data, const char*, const char* option) {
            static_cast<std::vector<std::string>*>(data)->emplace_back(option);
        });
    delete_fluid_settings(s);
    return names;
}

}  // namespace

AudioOutputConfig AudioOutputConfig::fromEnvironment(const std::string& setting) {
    AudioOutputConfig config;
    const char* env = std::getenv("DOVEDED_AUDIO_DRIVER");
    config.driver = env && *env ? env : setting;
    return config;
}

std::vector<std::string> audioDriverOrder(const AudioOutputConfig& config) {
    const auto available = availableDrivers();
    auto has = [&](const std::string& d) {
        return std::find(available.begin(), available.end(), d) != available.end();
    };
    std::vector<std::string> order;
    if (config.driver == "none") return order;
    if (!config.driver.empty() && config.driver != "auto" && has(config.driver))
        order.push_back(config.driver);
    for (const auto& d : kUsualOrder)
        if (has(d) && std::find(order.begin(), order.end(), d) == order.end()) order.push_back(d);
    return order;
}

struct LiveAudioOutput::Handles {
    fluid_settings_t* settings = nullptr;
    fluid_audio_driver_t* driver = nullptr;
    AudioRenderer* renderer = nullptr;
    std::function<void(int, const float*, const float*)> onRendered;
    ~Handles() {
        if (driver) delete_fluid_audio_driver(driver);  // joins the audio thread
        if (settings) delete_fluid_settings(settings);
    }

    static int pull(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
        // Drivers hand zeroed buffers; effect buffers only with JACK's multi-port mode, which
        // we do not use, so everything goes to the first stereo pair.
        (void)nfx;
        (void)fx;
        if (nout < 2) return FLUID_OK;
        auto* self = static_cast<Handles*>(data);
        self->renderer->render(len, out[0], out[1]);
        if (self->onRendered) self->onRendered(len, out[0], out[1]);
        return FLUID_OK;
    }
};

LiveAudioOutput::LiveAudioOutput(std::unique_ptr<Handles> handles, std::string driver)
    : handles_(std::move(handles)), driver_(std::move(driver)) {}

LiveAudioOutput::~LiveAudioOutput() = default;

std::unique_ptr<LiveAudioOutput> LiveAudioOutput::open(const AudioOutputConfig& config,
                                                       AudioRenderer& renderer) {
    if (!config.live || config.driver == "none") return nullptr;
    // A JACK client would otherwise start a JACK server of its own when none runs, which can
    // take seconds and leaves a server behind; we only ever join one that is running.
    static std::once_flag noJackStart;
    std::call_once(noJackStart, [] { setenv("JACK_NO_START_SERVER", "1", 0); });

    const auto order = audioDriverOrder(config);
    for (const auto& name : order) {
        auto handles = std::make_unique<Handles>();
        handles->renderer = &renderer;
        handles->onRendered = config.onRendered;
        handles->settings = new_fluid_settings();
        if (!handles->settings) break;
        fluid_settings_t* s = handles->settings;
        fluid_settings_setstr(s, "audio.driver", name.c_str());
        fluid_settings_setnum(s, "synth.sample-rate", config.sampleRate);
        if (config.periodSize > 0) fluid_settings_setint(s, "audio.period-size", config.periodSize);
        if (config.periods > 0) fluid_settings_setint(s, "audio.periods", config.periods);
        if (!config.pulseServer.empty())
            fluid_settings_setstr(s, "audio.pulseaudio.server", config.pulseServer.c_str());
        fluid_settings_setstr(s, "audio.jack.id", config.clientName.c_str());
        fluid_settings_setint(s, "audio.jack.autoconnect", 1);
        if (!config.jackServer.empty())
            fluid_settings_setstr(s, "audio.jack.server", config.jackServer.c_str());
        handles->driver = new_fluid_audio_driver2(s, Handles::pull, handles.get());
        if (handles->driver) {
            log(LogLevel::Debug, "sound: playing through " + name);
            return std::unique_ptr<LiveAudioOutput>(new LiveAudioOutput(std::move(handles), name));
        }
    }
    std::string tried;
    for (const auto& d : order) tried += (tried.empty() ? "" : ", ") + d;
    logOnce("sound.no-output", LogLevel::Warning,
            "No audio output could be opened (tried " + (tried.empty() ? "none" : tried) +
                "); notes stay silent");
    return nullptr;
}

}  // namespace doveded
