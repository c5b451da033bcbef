// MIDI input over a real JACK server (dummy backend) that the test starts and stops: a
// keyboard of the test's own, plugged in while the input runs, plays into it.

#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>

#include <chrono>
#include <thread>

#include "midi/midi_input.h"
#include "midi/midi_input_test_support.h"
#include "platform/platform.h"
#include "sound/audio_servers.h"

namespace doveded {
namespace {

using namespace std::chrono_literals;

struct JackMidiInputTest : ::testing::Test {
    std::unique_ptr<testing::JackServer> jack;
    TestPlatform platform;

    void SetUp() override {
        if (!testing::installed({"jackd"}))
            GTEST_SKIP() << "jackd is not installed (scripts/setup.sh installs jackd2)";
        try {
            jack = std::make_unique<testing::JackServer>();
        } catch (const std::exception& e) {
            FAIL() << "the JACK server for this test did not start: " << e.what();
        }
    }
};

TEST_F(JackMidiInputTest, AKeyboardPluggedInLaterIsHeardAndUnpluggingItMidChordReleasesItsNotes) {
    std::vector<MidiNoteEvent> events;
    MidiInput input(platform.mainQueue(), MidiInput::systemBackends("Doveded"),
                    [] { return std::string(MidiInput::kAllSources); });
    input.setListener([&](const MidiNoteEvent& e) { events.push_back(e); });
    EXPECT_TRUE(input.openSources().empty());

    auto keys = std::make_unique<testing::TestKeyboard>("keys");
    ASSERT_TRUE(testing::pumpUntil(platform, [&] { return !input.openSources().empty(); }));
    EXPECT_NE(input.openSources()[0].find(":keys"), std::string::npos);
    ASSERT_TRUE(keys->waitUntilHeard());
    // Our own input's port is no source of ours to hear.
    for (const auto& s : input.openSources()) EXPECT_EQ(s.find("Doveded"), std::string::npos);

    for (int note : {60, 64, 67}) keys->send({0x90, note, 100});
    ASSERT_TRUE(testing::pumpUntil(platform, [&] { return input.heldNotes().size() == 3; }));
    EXPECT_EQ(input.heldNotes(), (std::set<int>{60, 64, 67}));
    keys->send({0x80, 64, 0});
    ASSERT_TRUE(testing::pumpUntil(platform, [&] { return input.heldNotes().size() == 2; }));

    // Unplugged with two notes held: both are let go.
    keys.reset();
    ASSERT_TRUE(testing::pumpUntil(platform, [&] { return input.heldNotes().empty(); }));
    EXPECT_TRUE(input.openSources().empty());
    int on = 0, off = 0;
    for (const auto& e : events) (e.on ? on : off) += 1;
    EXPECT_EQ(on, 3);
    EXPECT_EQ(off, 3);
}

}  // namespace
}  // namespace doveded
