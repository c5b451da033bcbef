#pragma once

#include <array>
#include <mutex>
#include <vector>

#include "fretlight/fret_light.h"
#include "platform/platform.h"
#include "store/doveded_shared_data.h"

namespace doveded::testing {

// Takes frames as the link would, reading their bytes at the moment of writing.
class RecordingWriter final : public FretlightFrameWriter {
  public:
    explicit RecordingWriter(const Clock& clock) : clock_(clock) {}
    int writeFretLightData(FrameReference frame) override {
        std::lock_guard lock(mutex_);
        writes.push_back({clock_.now(), frame->bytes()});
        return 0;
    }
    struct Write {
        double time;
        LightFrame::Bytes bytes;
    };
    std::vector<Write> writes;

  private:
    const Clock& clock_;
    std::mutex mutex_;
};

// A hub on virtual time with its frame model.
struct GuitarRig {
    TestPlatform platform;
    DovededSharedData hub{platform};
    FretLight& fretlight = hub.fretlight();

    // The hub posts one tick when it makes its display timer; let it pass.
    GuitarRig() { platform.manualQueue().drain(); }

    std::array<LightFrame::Bytes, 3> frames() const {
        return {fretlight.frameBytes(0), fretlight.frameBytes(1), fretlight.frameBytes(2)};
    }
    // One display tick of virtual time (the hub ticks at 60 Hz).
    void tick(int n = 1) {
        for (int i = 0; i < n; ++i) platform.advance(1.0 / 60.0);
    }
};

}  // namespace doveded::testing
