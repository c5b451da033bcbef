// MIDI files come from outside (other applications, the user's picks): whatever the bytes, the
// reader and everything the Jam screen then does with the song must neither crash, hang, read
// out of bounds nor allocate by a length the file merely claims.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "midi/b_midi_manager.h"
#include "midi/b_sequence_player.h"
#include "midi/midi_file.h"
#include "platform/clock.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "theory/chord_recogniser.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"
#include "theory/theory_resources.h"

namespace {

struct Reader {
    doveded::TheoryResources resources{doveded::defaultResourcesFolder()};
    doveded::KeyMemorySettings keySettings{"C", "Major"};
    doveded::KeyState keyState{keySettings};
    std::shared_ptr<const doveded::ChordRecogniser> recogniser =
        std::make_shared<doveded::ChordRecogniser>(
            doveded::ChordRecogniser::fromResources(resources));
};

struct Sink final : doveded::BNoteEventHandler, doveded::BTempoEventHandler {
    std::int64_t seen = 0;
    void handleNoteEvent(const doveded::BMidiNote& n) override { seen += n.note(); }
    void handleTempoEvent(const doveded::BTempoEvent& e) override {
        seen += static_cast<std::int64_t>(e.metaData().size());
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    doveded::setLogLevel(doveded::LogLevel::Error);
    static Reader reader;
    doveded::BMidiManager::Context context;
    context.resources = &reader.resources;
    context.keyState = &reader.keyState;
    context.recogniser = reader.recogniser;
    doveded::BMidiManager manager(context);

    const std::span<const std::uint8_t> bytes(data, size);
    auto sequence = manager.sequenceFromBytes(bytes, "fuzz");
    if (!sequence) return 0;
    (void)manager.getNativeSequence()->infoDictionary();
    (void)manager.determineScaleAndKey(*sequence);
    (void)manager.rankKeys();
    (void)sequence->getSequenceLengthInSeconds();
    for (std::int64_t row = 0; row < static_cast<std::int64_t>(sequence->trackNames().size());
         ++row) {
        sequence->deselectRow(row);
        sequence->selectRow(row);
    }

    // Play the whole song in one jump, as a seek to its end does.
    doveded::ManualClock time;
    doveded::BSequencePlayer player(time);
    Sink sink;
    player.setSequence(sequence);
    player.setNoteHandler(&sink);
    player.setTempoHandler(&sink);
    player.midiClock().setPulses(sequence->getSequenceLength());
    player.update();
    return 0;
}
