/*
 * Turns an AudioRenderer into sound through FluidSynth's audio drivers. LiveAudioOutput::open()
 * tries the drivers in order, and the driver's callback hands every buffer it wants to the
 * renderer. AudioBus keeps one Bus per distinct output configuration, which every Connection made
 * with that configuration shares through a registry of weak pointers. A Bus mixes its sources in
 * fixed chunks through one PeakLimiter, and its watcher thread drops an output that never asks for
 * sound, or stops asking, and reopens it with back-off. AudioBus::mix gives offline rendering the
 * same mix.
 */
#include "sound/audio_output.h"

#include <alsa/asoundlib.h>
#include <fluidsynth.h>
#include <jack/jack.h>

#include <cstdarg>
#include <cstdio>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <mutex>
#include <thread>

#include "platform/log.h"
#include "sound/synthesizer.h"

namespace doveded {

namespace {

using SteadyClock = std::chrono::steady_clock;

// Monotonic nanoseconds, so pull times compare across threads unaffected by wall-clock changes.
std::int64_t steadyNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               SteadyClock::now().time_since_epoch())
        .count();
}

// How many times a running driver has reported a failure, in this process.
std::atomic<std::uint64_t>& driverFailures() {
    // One counter for all outputs. Each bus compares it with the value it saw at open, so a
    // failure reported anywhere after that makes the bus judge a quiet output sooner.
    static std::atomic<std::uint64_t> count{0};
    return count;
}

// Tried in this order after any driver the configuration names.
const std::vector<std::string> kUsualOrder = {"pulseaudio", "pipewire", "alsa", "jack"};

std::vector<std::string> availableDrivers() {
    routeFluidSynthLog();
    std::vector<std::string> names;
    // A throwaway settings object, used only to list the drivers this FluidSynth build offers. If
    // it cannot be made, no driver is listed.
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
    // A non-empty environment variable overrides the stored setting; an empty one is ignored.
    config.driver = env && *env ? env : setting;
    return config;
}

std::vector<std::string> audioDriverOrder(const AudioOutputConfig& config) {
    const auto available = availableDrivers();
    auto has = [&](const std::string& d) {
        return std::find(available.begin(), available.end(), d) != available.end();
    };
    std::vector<std::string> order;
    // "none" turns output off altogether, while "" or "auto" just means the usual order.
    if (config.driver == "none") return order;
    // A named driver that is not available is dropped without a message. Example: "alsa" with
    // alsa, jack and pulseaudio available gives alsa, pulseaudio, jack.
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
    // Starts at creation time, so the watcher can measure how long a new output goes without its
    // first pull.
    std::atomic<std::int64_t> lastPull{steadyNanos()};
    std::atomic<bool> pulled{false};
    ~Handles() {
        // The driver is deleted before the settings it was made from.
        if (driver) delete_fluid_audio_driver(driver);  // joins the audio thread
        if (settings) delete_fluid_settings(settings);
    }

    static int pull(void* data, int len, int nfx, float* fx[], int nout, float* out[]) {
        // Drivers hand zeroed buffers; effect buffers only with JACK's multi-port mode, which
        // we do not use, so everything goes to the first stereo pair.
        (void)nfx;
        (void)fx;
        // A driver with fewer than two outputs gets nothing rendered and hears silence.
        if (nout < 2) return FLUID_OK;
        auto* self = static_cast<Handles*>(data);
        // Relaxed stores are enough: the watcher needs only recent values and no ordering with the
        // samples.
        self->lastPull.store(steadyNanos(), std::memory_order_relaxed);
        self->pulled.store(true, std::memory_order_relaxed);
        self->renderer->render(len, out[0], out[1]);
        if (self->onRendered) self->onRendered(len, out[0], out[1]);
        return FLUID_OK;
    }
};

LiveAudioOutput::LiveAudioOutput(std::unique_ptr<Handles> handles, std::string driver)
    : handles_(std::move(handles)), driver_(std::move(driver)) {}

LiveAudioOutput::~LiveAudioOutput() = default;

double LiveAudioOutput::secondsSinceLastPull() const {
    return static_cast<double>(steadyNanos() - handles_->lastPull.load()) * 1e-9;
}

bool LiveAudioOutput::pulledYet() const {
    return handles_->pulled.load();
}

namespace {

void quietJackMessage(const char* message) {
    log(LogLevel::Debug, std::string("jack: ") + (message ? message : ""));
}

void quietAlsaMessage(const char* file, int line, const char* function, int err, const char* fmt,
                      ...) {
    (void)file;
    (void)line;
    (void)err;
    char text[256];
    va_list args;
    va_start(args, fmt);
    // Longer messages are cut to 255 characters.
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    log(LogLevel::Debug, std::string("alsa: ") + (function ? function : "") + ": " + text);
}

}  // namespace

std::unique_ptr<LiveAudioOutput> LiveAudioOutput::open(const AudioOutputConfig& config,
                                                       AudioRenderer& renderer) {
    if (!config.live || config.driver == "none") return nullptr;
    // A JACK client would otherwise start a JACK server of its own when none runs, which can
    // take seconds and leaves a server behind; we only ever join one that is running.
    static std::once_flag noJackStart;
    std::call_once(noJackStart, [] {
        // The last argument 0 leaves a value the user has already set.
        setenv("JACK_NO_START_SERVER", "1", 0);
        // Trying a driver whose server or device is missing makes the JACK and ALSA libraries
        // print their complaints to standard error, again at every retry; they go to the log's
        // debug level instead (the one line that matters is ours).
        jack_set_error_function(quietJackMessage);
        jack_set_info_function(quietJackMessage);
        snd_lib_error_set_handler(quietAlsaMessage);
    });

    const auto order = audioDriverOrder(config);
    for (const auto& name : order) {
        // Each attempt gets fresh settings and handles, and a failed one is destroyed when the
        // loop moves on.
        auto handles = std::make_unique<Handles>();
        handles->renderer = &renderer;
        handles->onRendered = config.onRendered;
        handles->settings = new_fluid_settings();
        // If settings cannot be made, no later driver is tried either.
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
        // The handles' address is the callback's data, so they must not move. The unique_ptr
        // passed into the output keeps them in place.
        handles->driver = new_fluid_audio_driver2(s, Handles::pull, handles.get());
        if (handles->driver) {
            log(LogLevel::Debug, "sound: playing through " + name);
            return std::unique_ptr<LiveAudioOutput>(new LiveAudioOutput(std::move(handles), name));
        }
    }
    std::string tried;
    // Example: "pulseaudio, alsa". With nothing to try, the message says "none".
    for (const auto& d : order) tried += (tried.empty() ? "" : ", ") + d;
    logOnce("sound.no-output", LogLevel::Warning,
            "No audio output could be opened (tried " + (tried.empty() ? "none" : tried) +
                "); notes stay silent");
    return nullptr;
}

void reportLiveOutputFailure() {
    driverFailures().fetch_add(1);
}

// --- PeakLimiter

PeakLimiter::PeakLimiter(double sampleRate, float ceiling)
    : ceiling_(ceiling),
      release_(static_cast<float>(1.0 - std::exp(-1.0 / (kReleaseSeconds * sampleRate)))) {}

// Each frame the gain first recovers toward 1 by the fraction release_, a one-pole release with
// time constant kReleaseSeconds. It then drops at once to ceiling / peak if the frame would go
// over, so the louder channel lands on the ceiling. Example: ceiling 0.9 and a frame peaking at
// 1.8 give gain 0.5. A silent frame never divides, and gain_ carries the gain into the next call.
void PeakLimiter::process(int frames, float* left, float* right) {
    float g = gain_;
    for (int i = 0; i < frames; ++i) {
        g += (1.0f - g) * release_;
        const float peak = std::max(std::abs(left[i]), std::abs(right[i]));
        if (peak * g > ceiling_) g = ceiling_ / peak;
        left[i] *= g;
        right[i] *= g;
    }
    gain_ = g;
}

// --- AudioBus

namespace {

// The scratch size per source. Longer requests are split, e.g. 2500 frames as 1024, 1024 and 452.
constexpr int kMixChunk = 1024;

// The key under which sources share a bus: everything that decides which stream is opened.
std::string busKey(const AudioOutputConfig& c) {
    // The fields are joined with newlines, so configurations that differ in any of them get
    // separate buses. The live flag and onRendered play no part.
    return c.driver + '\n' + c.pulseServer + '\n' + c.jackServer + '\n' +
           std::to_string(c.sampleRate) + '\n' + std::to_string(c.periodSize) + '\n' +
           std::to_string(c.periods) + '\n' + c.clientName;
}

struct Mixer {
    std::array<float, kMixChunk> left{};
    std::array<float, kMixChunk> right{};

    template <typename Each>
    void mix(int frames, float* outLeft, float* outRight, Each&& each) {
        for (int done = 0; done < frames;) {
            const int n = std::min(kMixChunk, frames - done);
            each([&](AudioRenderer& source) {
                // Each source renders into zeroed scratch and the result is added, so no source
                // overwrites what another produced.
                std::fill_n(left.data(), n, 0.0f);
                std::fill_n(right.data(), n, 0.0f);
                source.render(n, left.data(), right.data());
                for (int i = 0; i < n; ++i) {
                    outLeft[done + i] += left[static_cast<std::size_t>(i)];
                    outRight[done + i] += right[static_cast<std::size_t>(i)];
                }
            });
            done += n;
        }
    }
};

}  // namespace

class AudioBus::Bus final : public AudioRenderer {
  public:
    struct Source {
        AudioRenderer* renderer;
        std::function<void()> onReopened;
        std::function<void(int, const float*, const float*)> onRendered;
    };

    explicit Bus(AudioOutputConfig config)
        : config_(std::move(config)), limiter_(config_.sampleRate) {
        // Cleared so that the one LiveAudioOutput does not call any single source's callback
        // itself.
        config_.onRendered = nullptr;  // each source's own is called with the mix
    }

    ~Bus() override {
        {
            std::lock_guard lock(stateMutex_);
            // Set under the lock so the watcher cannot miss it between its check and its wait.
            stopping_ = true;
        }
        wakeUp_.notify_all();
        if (thread_.joinable()) thread_.join();
        // The output goes only after the watcher is joined, so nothing can reopen it in the
        // meantime.
        output_.reset();
    }

    // The first try, on the caller's thread, then the thread that watches and retries.
    void start() {
        // The first open runs on the caller's thread, so a working output is already running when
        // connect() returns.
        auto output = LiveAudioOutput::open(config_, *this);
        std::lock_guard lock(stateMutex_);
        setOutputLocked(std::move(output));
        thread_ = std::thread([this] { watch(); });
    }

    void add(Source* source) {
        std::lock_guard lock(sourcesMutex_);
        sources_.push_back(source);
    }

    void remove(Source* source) {
        std::lock_guard lock(sourcesMutex_);
        // Both wait for sourcesMutex_, which render() holds through a whole callback, so a removed
        // source is not rendered once remove() returns.
        std::erase(sources_, source);
    }

    std::string driver() const {
        std::lock_guard lock(stateMutex_);
        return output_ ? output_->driver() : std::string();
    }

    bool isOpen() const { return open_.load(); }
    int reopenCount() const { return reopens_.load(); }

    void wake() {
        // Only a closed bus needs waking. woken_ asks the watcher for an early try.
        if (open_.load()) return;
        {
            std::lock_guard lock(stateMutex_);
            woken_ = true;
        }
        wakeUp_.notify_all();
    }

    void render(int frames, float* left, float* right) override {
        std::lock_guard lock(sourcesMutex_);
        mixer_.mix(frames, left, right, [&](auto&& each) {
            for (Source* s : sources_) each(*s->renderer);
        });
        // One limiter on the sum, since sources that are each in range can still clip together.
        limiter_.process(frames, left, right);
        for (Source* s : sources_)
            if (s->onRendered) s->onRendered(frames, left, right);
    }

  private:
    void setOutputLocked(std::unique_ptr<LiveAudioOutput> output) {
        // Recording the failure count here means only failures after this open count against the
        // new output.
        failuresAtOpen_ = driverFailures().load();
        output_ = std::move(output);
        open_.store(output_ != nullptr);
    }

    // Watches the open output and reopens a lost or missing one, backing off between tries.
    void watch() {
        using std::chrono::duration;
        std::unique_lock lock(stateMutex_);
        double backoff = kFirstRetry;
        auto lastTry = SteadyClock::now();
        while (!stopping_) {
            if (output_) {
                // Checks every kCheckInterval. wake() does not cut this wait short, because the
                // predicate looks only at stopping_.
                wakeUp_.wait_for(lock, duration<double>(kCheckInterval), [&] { return stopping_; });
                if (stopping_ || !output_) continue;
                const double quiet = output_->secondsSinceLastPull();
                const bool failed = driverFailures().load() != failuresAtOpen_;
                // After a first pull, the output is lost once silent for kLostAfter, or for
                // kQuietAfterFailure when a failure has been reported since it opened. Before any
                // pull, it is lost when kFirstPullWithin passes without one.
                if (!(output_->pulledYet()
                          ? quiet >= kLostAfter || (failed && quiet >= kQuietAfterFailure)
                          : quiet >= kFirstPullWithin))
                    continue;
                log(LogLevel::Debug, std::string("sound: the output ") +
                                         (output_->pulledYet() ? "stopped asking" : "never asked") +
                                         " for sound; opening it again");
                logOnce("sound.output-lost", LogLevel::Warning,
                        "The audio output (" + output_->driver() +
                            ") stopped; trying to open it again in the background");
                auto lost = std::move(output_);
                setOutputLocked(nullptr);
                // The lock is let go while the driver is torn down, because joining its thread
                // takes time and driver() and wake() need the lock.
                lock.unlock();
                lost.reset();  // ends the driver's thread
                lock.lock();
                backoff = kFirstRetry;
                woken_ = true;  // straight away: the server may be back already
                continue;
            }
            // No output: wait for the next step of the back-off, or a wake-up (no sooner than
            // kFirstRetry after the last try).
            const auto nextTry = lastTry + std::chrono::duration_cast<SteadyClock::duration>(
                                               duration<double>(backoff));
            const auto earliest = lastTry + std::chrono::duration_cast<SteadyClock::duration>(
                                                duration<double>(kFirstRetry));
            wakeUp_.wait_until(lock, nextTry, [&] { return stopping_ || woken_; });
            if (stopping_) break;
            // A wake-up within kFirstRetry of the last try still waits out that interval, so
            // repeated wake() calls cannot make the watcher retry faster.
            if (woken_ && SteadyClock::now() < earliest) {
                wakeUp_.wait_until(lock, earliest, [&] { return stopping_; });
                if (stopping_) break;
            }
            const bool wasWoken = woken_;
            woken_ = false;
            lastTry = SteadyClock::now();
            lock.unlock();
            auto output = openAgain();
            lock.lock();
            if (output) {
                setOutputLocked(std::move(output));
                ++reopens_;
                backoff = kFirstRetry;
                log(LogLevel::Debug, "sound: the audio output is back (" + output_->driver() + ")");
            } else if (!wasWoken) {
                // Only a timed failure doubles the wait, up to kMaxRetry: kFirstRetry, then twice
                // and four times it. A failure after a wake-up keeps the current step.
                backoff = std::min(backoff * 2.0, kMaxRetry);
            }
        }
    }

    std::unique_ptr<LiveAudioOutput> openAgain() {
        {
            // What piled up while nothing was heard goes before sound flows again.
            std::lock_guard lock(sourcesMutex_);
            // Runs before the open and outside stateMutex_, so each source can clear what piled up
            // while nothing was heard.
            for (Source* s : sources_)
                if (s->onReopened) s->onReopened();
        }
        return LiveAudioOutput::open(config_, *this);
    }

    AudioOutputConfig config_;

    mutable std::mutex stateMutex_;
    std::condition_variable wakeUp_;
    std::unique_ptr<LiveAudioOutput> output_;
    bool stopping_ = false;
    bool woken_ = false;
    std::atomic<bool> open_{false};
    std::atomic<int> reopens_{0};
    std::uint64_t failuresAtOpen_ = 0;
    std::thread thread_;

    // Held by the audio thread while it mixes.
    std::mutex sourcesMutex_;
    std::vector<Source*> sources_;
    Mixer mixer_;
    PeakLimiter limiter_;
};

struct AudioBus::Connection::Impl {
    std::shared_ptr<Bus> bus;
    // The shared_ptr keeps the bus alive as long as this connection exists. The bus holds the
    // source's address, which stays fixed because Impl lives on the heap.
    Bus::Source source;
};

AudioBus::Connection::Connection(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

AudioBus::Connection::~Connection() {
    // Once this returns the bus no longer calls the renderer, so its owner may destroy it. The bus
    // itself goes when the last Impl releases it.
    impl_->bus->remove(&impl_->source);
}

std::string AudioBus::Connection::driver() const {
    return impl_->bus->driver();
}

bool AudioBus::Connection::isOpen() const {
    return impl_->bus->isOpen();
}

void AudioBus::Connection::wake() {
    impl_->bus->wake();
}

int AudioBus::Connection::reopenCount() const {
    return impl_->bus->reopenCount();
}

AudioBus::Registry& AudioBus::busRegistry() {
    // Entries are never erased. An expired weak pointer is skipped, or replaced by the next
    // connect() with its key.
    static Registry registry;
    return registry;
}

AudioBus::Status AudioBus::status() {
    auto& [mutex, buses] = busRegistry();
    Status out;
    std::lock_guard lock(mutex);
    for (const auto& [key, weak] : buses) {
        if (auto bus = weak.lock()) {
            // anyLive marks that some bus still exists, and allOpen is and-ed over the live buses
            // only.
            out.anyLive = true;
            out.allOpen = out.allOpen && bus->isOpen();
        }
    }
    return out;
}

void AudioBus::wakeAll() {
    // The buses are copied out first so that wake(), which takes a bus's state lock, runs without
    // the registry lock.
    std::vector<std::shared_ptr<Bus>> live;
    {
        auto& [mutex, buses] = busRegistry();
        std::lock_guard lock(mutex);
        for (const auto& [key, weak] : buses)
            if (auto bus = weak.lock()) live.push_back(std::move(bus));
    }
    for (const auto& bus : live) bus->wake();
}

std::unique_ptr<AudioBus::Connection> AudioBus::connect(const AudioOutputConfig& config,
                                                        AudioRenderer& renderer,
                                                        std::function<void()> onReopened) {
    // When output is off, no bus is made and the caller gets null.
    if (!config.live || config.driver == "none") return nullptr;
    auto& [registryMutex, registry] = busRegistry();
    std::shared_ptr<Bus> bus;
    {
        // Creation and the first open happen under the registry lock, so a second connect() with
        // the same key waits and then joins this bus rather than opening another stream.
        std::lock_guard lock(registryMutex);
        auto& slot = registry[busKey(config)];
        bus = slot.lock();
        if (!bus) {
            bus = std::make_shared<Bus>(config);
            slot = bus;
            bus->start();
        }
    }
    auto impl = std::make_unique<Connection::Impl>(
        Connection::Impl{bus, Bus::Source{&renderer, std::move(onReopened), config.onRendered}});
    // The source joins after start(), so any pull before this line mixes no sources and plays
    // silence.
    bus->add(&impl->source);
    return std::unique_ptr<Connection>(new Connection(std::move(impl)));
}

void AudioBus::mix(const std::vector<AudioRenderer*>& sources, PeakLimiter& limiter, int frames,
                   float* left, float* right) {
    // Thread-local scratch lets several threads mix offline at once without sharing buffers. Each
    // caller brings its own limiter state.
    static thread_local Mixer mixer;
    mixer.mix(frames, left, right, [&](auto&& each) {
        for (AudioRenderer* s : sources) each(*s);
    });
    limiter.process(frames, left, right);
}

}  // namespace doveded
