#pragma once

#include <algorithm>
#include <any>
#include <string>
#include <vector>

#include "metronome/click_output.h"
#include "metronome/metronome_model.h"
#include "platform/notification_names.h"
#include "platform/platform.h"
#include "store/doveded_shared_data.h"
#include "support/test_support.h"

namespace doveded::testing {

// A click output that keeps what it is handed, as a stream without latency would: a click
// handed over after its time sounds at once, and one whose time has come can no longer be
// taken back.
class RecordingClicks final : public ClickOutput {
  public:
    struct Click {
        double time;
        std::string sound;
        bool operator==(const Click&) const = default;
    };

    explicit RecordingClicks(const Clock& clock) : clock_(clock) {}

    void prepare(const std::vector<std::string>& sounds) override { prepared = sounds; }
    void scheduleClick(double time, const std::string& sound) override {
        clicks.push_back({std::max(time, clock_.now()), sound});
    }
    void cancelClicksFrom(double from) override {
        const double now = clock_.now();
        std::erase_if(clicks, [&](const Click& c) { return c.time >= from && c.time > now; });
    }
    void cancelClicks() override {
        const double now = clock_.now();
        std::erase_if(clicks, [&](const Click& c) { return c.time > now; });
    }
    void playNow(const std::string& sound) override { playedNow.push_back(sound); }

    // The clicks that sound up to a moment, in time order.
    std::vector<Click> heardUntil(double until) const {
        std::vector<Click> out;
        for (const auto& c : clicks)
            if (c.time <= until) out.push_back(c);
        std::sort(out.begin(), out.end(),
                  [](const Click& a, const Click& b) { return a.time < b.time; });
        return out;
    }

    std::vector<Click> clicks;
    std::vector<std::string> playedNow;
    std::vector<std::string> prepared;

  private:
    const Clock& clock_;
};

// A hub on virtual time (60 display ticks a second from advance()) with folders of its own and
// the metronome's clicks going to a recorder.
struct MetronomeHubFixture {
    TempDir dir;
    TestPlatform platform{Paths{resourcesFolder(), dir / "config", dir / "data", dir / "docs"}};
    DovededSharedData hub{platform};
    MetronomeModel& engine = hub.metronomeModel();
    std::shared_ptr<RecordingClicks> clicks = std::make_shared<RecordingClicks>(platform.clock());

    struct Beat {
        double time;
        int kind;
    };
    std::vector<Beat> beats;

    MetronomeHubFixture() {
        engine.setClickOutput(clicks);
        platform.notifications().addObserver(
            this, kUpdateBeatNotification, [this](const Notification& n) {
                beats.push_back({platform.clock().now(), std::any_cast<int>(n.object)});
            });
    }
    ~MetronomeHubFixture() { platform.notifications().removeObserver(this); }

    double now() const { return platform.clock().now(); }
};

}  // namespace doveded::testing
