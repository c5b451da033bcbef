// The MIDI input's rules over a MIDI system of the test's own: which sources are heard, the
// notes held over sources and channels, and the notes let go when a source goes.

#include "midi/midi_input.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace doveded {
namespace {

using Message = std::vector<std::uint8_t>;

// Sources the test plugs in and out, and sends from as a device would.
class FakeSystem final : public MidiInputBackend {
  public:
    std::vector<std::string> present;
    std::map<std::string, Receiver> heard;

    std::string systemName() const override { return "Test"; }
    std::vector<std::string> scanSources() override { return present; }
    std::optional<std::string> open(const std::string& source, Receiver receiver) override {
        heard[source] = std::move(receiver);
        return std::nullopt;
    }
    void close(const std::string& source) override { heard.erase(source); }

    void send(const std::string& source, Message m) {
        if (auto it = heard.find(source); it != heard.end()) it->second(m);
    }
};

struct MidiInputTest : ::testing::Test {
    TestPlatform platform;
    FakeSystem* system = nullptr;
    std::string choice = "All";
    std::vector<std::string> events;  // "+60" and "-60", in order
    std::unique_ptr<MidiInput> input;

    void start(std::vector<std::string> sources) {
        auto fake = std::make_unique<FakeSystem>();
        fake->present = std::move(sources);
        system = fake.get();
        std::vector<std::unique_ptr<MidiInputBackend>> backends;
        backends.push_back(std::move(fake));
        input = std::make_unique<MidiInput>(platform.mainQueue(), std::move(backends),
                                            [this] { return choice; });
        input->setListener([this](const MidiNoteEvent& e) {
            events.push_back((e.on ? "+" : "-") + std::to_string(e.note));
        });
    }
    void deliver() { platform.advance(0.001); }
};

TEST_F(MidiInputTest, AllHearsEverySourceButOurOwnAndThePassThroughAndFollowsTheChoice) {
    start({"Keystation 24:0", "Midi Through:Midi Through Port-0 14:0", "Doveded:Doveded Session",
           "Guitar"});
    EXPECT_EQ(input->openSources(), (std::vector<std::string>{"Keystation 24:0", "Guitar"}));

    // One source chosen by name; its ALSA address may differ after it is plugged in again.
    choice = "Keystation 20:0";
    input->rescan();
    EXPECT_EQ(input->openSources(), (std::vector<std::string>{"Keystation 24:0"}));
    // Chosen by name, the pass-through is heard too.
    choice = "Midi Through:Midi Through Port-0 14:0";
    input->rescan();
    EXPECT_EQ(input->openSources(), (std::vector<std::string>{choice}));

    // A source plugged in later is heard from the next rescan, which runs every second.
    choice = "All";
    system->present.push_back("Later");
    platform.advance(MidiInput::kRescanSeconds);
    EXPECT_EQ(input->openSources().size(), 3u);
    EXPECT_EQ(input->sources().size(), 5u);
}

TEST_F(MidiInputTest, ANoteIsHeldUntilItsLastHolderLetsGo) {
    start({"A", "B"});
    struct Step {
        std::string source;
        Message message;
        std::set<int> held;
        std::vector<std::string> heard;  // what this step told the listener
    };
    const std::vector<Step> steps = {
        {"A", {0x90, 60, 100}, {60}, {"+60"}},
        {"B", {0x91, 60, 90}, {60}, {"+60"}},   // the same note from another source
        {"A", {0x90, 60, 100}, {60}, {"+60"}},  // struck anew while held
        {"A", {0x80, 60, 0}, {60}, {}},         // B still holds it
        {"B", {0x91, 60, 0}, {}, {"-60"}},      // note-on at velocity 0 ends it
        {"A", {0x80, 61, 0}, {}, {}},           // a note never begun ends nothing
        {"A", {0x90, 64, 80}, {64}, {"+64"}},
        {"A", {0x92, 67, 80}, {64, 67}, {"+67"}},
        {"A", {0xB2, 123, 0}, {64}, {"-67"}},  // all notes off, on channel 3 only
        {"A", {0xB0, 120, 0}, {}, {"-64"}},    // all sound off on channel 1
        {"A", {0xC0, 5}, {}, {}},              // a program change is no note
    };
    for (const auto& step : steps) {
        events.clear();
        system->send(step.source, step.message);
        deliver();
        EXPECT_EQ(input->heldNotes(), step.held) << step.source << " " << int(step.message[0]);
        EXPECT_EQ(events, step.heard) << step.source << " " << int(step.message[0]);
    }
}

TEST_F(MidiInputTest, ASourceThatGoesOrIsNoLongerChosenReleasesItsNotesAndNothingLateSticks) {
    start({"Keys", "Guitar"});
    system->send("Keys", {0x90, 60, 100});
    system->send("Keys", {0x90, 64, 100});
    system->send("Guitar", {0x90, 40, 100});
    deliver();
    ASSERT_EQ(input->heldNotes(), (std::set<int>{40, 60, 64}));

    // The keyboard is unplugged mid-chord, with one more note-on already on its way.
    system->send("Keys", {0x90, 67, 100});
    system->present = {"Guitar"};
    events.clear();
    input->rescan();
    deliver();
    EXPECT_EQ(events, (std::vector<std::string>{"-60", "-64"}));
    EXPECT_EQ(input->heldNotes(), (std::set<int>{40}));

    // Choosing the other source lets go of the guitar's note too.
    choice = "Keys";
    input->rescan();
    EXPECT_TRUE(input->heldNotes().empty());
    EXPECT_TRUE(input->openSources().empty());
}

}  // namespace
}  // namespace doveded
