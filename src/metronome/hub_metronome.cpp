// The hub's metronome slot lives with the engine, so that the hub library needs neither the
// engine nor the sound engine behind its clicks.
#include "metronome/click_stream.h"
#include "metronome/metronome_model.h"
#include "sound/sound_bank_player.h"
#include "store/doveded_shared_data.h"

namespace doveded {

MetronomeModel& DovededSharedData::metronomeModel() {
    std::call_once(metronomeOnce_, [this] {
        // The clicks sound through the same driver and SoundFont as the note players.
        auto clicks = std::make_shared<LiveClickOutput>(soundEngine(), platform_.clock());
        metronomeModel_ = std::make_shared<MetronomeModel>(
            MetronomeContext{platform_.clock(), platform_.mainQueue(), platform_.notifications(),
                             queueHigh(), metronomeSoundNames_},
            std::move(clicks));
    });
    return *metronomeModel_;
}

}  // namespace doveded
