/*
 * Tests the MIDI output object against fake systems, and the MIDI settings section that drives it.
 * Each FakeSystem is shared between the test and a FakeBackend, so the test can change
 * destinations, presence and failures after the backend has been moved into the MIDI object, and
 * can read back what was sent. MidiConnectionTest always builds the MIDI object with ALSA first
 * and JACK second, which is the order their destinations are listed in. Advancing the platform
 * clock drives the periodic rescan, and draining the manual queue runs work that a change callback
 * posted. MidiSectionTest gives the section a MIDI object made only on first request.
 */
#include "midi/midi_output.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "midi/midi_output_settings.h"
#include "platform/platform.h"
#include "store/settings.h"
#include "support/test_support.h"

namespace doveded {
namespace {

using Packet = std::vector<std::uint8_t>;

// A MIDI system the test controls: its destinations, what each received, which fail, and
// whether it is there at all.
struct FakeSystem {
    // Overwritten by make() with "ALSA" or "JACK"; systemName reports it, and the listed
    // destinations carry it as their system.
    std::string name = "Fake";
    // While false, a scan returns no destinations and closes any open session, and opening a
    // session fails, as if the system were not running.
    bool present = true;
    std::vector<std::string> destinations;
    // Destinations whose send returns an error message and records nothing.
    std::set<std::string> failing;
    // Packets per destination in arrival order; operator[] creates an empty entry on lookup, so
    // reading a destination that got nothing gives an empty vector.
    std::map<std::string, std::vector<Packet>> received;
    // Set only by openSessionPort while the system is present; cleared by closeSessionPort or by a
    // scan of an absent system.
    bool sessionOpen = false;
    std::vector<Packet> sessionReceived;
    // Holds the callback the MIDI object registered, so a test can call it to play the system
    // reporting a change.
    std::function<void()> changed;
};

class FakeBackend final : public MidiBackend {
  public:
    // Holds no state of its own: every call reads or writes the shared FakeSystem.
    explicit FakeBackend(std::shared_ptr<FakeSystem> system) : system_(std::move(system)) {}
    std::string systemName() const override { return system_->name; }
    std::vector<std::string> scanDestinations() override {
        // Closing the session here makes a session disappear when its system goes away, not only
        // when it is switched off.
        if (!system_->present) {
            system_->sessionOpen = false;
            return {};
        }
        return system_->destinations;
    }
    std::optional<std::string> send(const std::string& destination,
                                    std::span<const std::uint8_t> bytes) override {
        // The failure is checked before anything is recorded; its message is what the MIDI object
        // logs after "MIDI send to <name> failed: ".
        if (system_->failing.count(destination)) return "port is broken";
        system_->received[destination].emplace_back(bytes.begin(), bytes.end());
        return std::nullopt;
    }
    // The port name is ignored; success depends only on presence, which is why a session cannot
    // open until some system appears.
    bool openSessionPort(const std::string&) override {
        system_->sessionOpen = system_->present;
        return system_->sessionOpen;
    }
    void closeSessionPort() override { system_->sessionOpen = false; }
    bool sessionPortOpen() const override { return system_->sessionOpen; }
    // Records and succeeds whether or not the system is present.
    std::optional<std::string> sendToSession(std::span<const std::uint8_t> bytes) override {
        system_->sessionReceived.emplace_back(bytes.begin(), bytes.end());
        return std::nullopt;
    }
    void setChangeCallback(std::function<void()> callback) override {
        system_->changed = std::move(callback);
    }

  private:
    std::shared_ptr<FakeSystem> system_;
};

struct MidiConnectionTest : ::testing::Test {
    TestPlatform platform;
    std::shared_ptr<FakeSystem> alsa = std::make_shared<FakeSystem>();
    std::shared_ptr<FakeSystem> jack = std::make_shared<FakeSystem>();

    // Names are set here, before the backends are built, so every test gets the same two labels.
    std::unique_ptr<MIDI> make() {
        alsa->name = "ALSA";
        jack->name = "JACK";
        std::vector<std::unique_ptr<MidiBackend>> backends;
        backends.push_back(std::make_unique<FakeBackend>(alsa));
        backends.push_back(std::make_unique<FakeBackend>(jack));
        return std::make_unique<MIDI>(platform.mainQueue(), std::move(backends));
    }
    // Turns endpoints into their MIDI::toString labels so whole lists can be compared.
    static std::vector<std::string> names(const std::vector<MidiEndpoint>& list) {
        std::vector<std::string> n;
        for (const auto& e : list) n.push_back(MIDI::toString(e));
        return n;
    }
};

TEST_F(MidiConnectionTest, DestinationsFollowTheSystemsEverySecondAndOnChange) {
    alsa->destinations = {"Synth"};
    auto midi = make();
    EXPECT_EQ(names(midi->destinations()), (std::vector<std::string>{"Synth"}));
    EXPECT_EQ(midi->destinations()[0].system, "ALSA");

    jack->destinations = {"looper:in"};
    // The construction scan saw only ALSA; at 0.9 s the periodic rescan has not run yet, at 1.0 s
    // it has.
    platform.advance(0.9);
    EXPECT_EQ(midi->destinations().size(), 1u);
    platform.advance(0.1);
    EXPECT_EQ(names(midi->destinations()), (std::vector<std::string>{"Synth", "looper:in"}));

    // A system that reports a change is looked at again on the next turn of the main queue.
    jack->destinations.clear();
    ASSERT_TRUE(jack->changed);
    // The callback only posts a rescan to the main queue, so the list is unchanged until the
    // manual queue is drained.
    jack->changed();
    platform.manualQueue().drain();
    EXPECT_EQ(names(midi->destinations()), (std::vector<std::string>{"Synth"}));
}

TEST_F(MidiConnectionTest, APacketGoesToEveryDestinationAndAFailureStopsNoOther) {
    alsa->destinations = {"Synth", "Broken", "Drums"};
    alsa->failing = {"Broken"};
    jack->destinations = {"looper:in"};
    auto midi = make();
    testing::LogCapture log;
    const Packet noteOn = {0x90, 60, 64};
    // One packet goes to all four destinations; the broken one fails, is logged, and the two after
    // it in ALSA still receive it.
    midi->sendBytes(noteOn);
    for (const char* d : {"Synth", "Drums"})
        EXPECT_EQ(alsa->received[d], std::vector<Packet>{noteOn}) << d;
    EXPECT_EQ(jack->received["looper:in"], std::vector<Packet>{noteOn});
    EXPECT_TRUE(alsa->received["Broken"].empty());
    EXPECT_TRUE(log.contains("MIDI send to Broken failed: port is broken"));

    // Nothing to send, or more than one packet can hold, sends nothing.
    midi->sendBytes(noteOn.data(), 0);
    // 65536 bytes is more than one packet can hold, so neither this nor the empty send reaches
    // Synth, which keeps only the note-on.
    const Packet huge(65536, 0xF8);
    midi->sendBytes(huge);
    EXPECT_EQ(alsa->received["Synth"].size(), 1u);
}

TEST_F(MidiConnectionTest, WithNoMidiSystemThereIsNothingToListOrSendTo) {
    alsa->present = false;
    jack->present = false;
    // The destination is set but the system is absent, so the scan hides it.
    alsa->destinations = {"Synth"};
    auto midi = make();
    EXPECT_TRUE(midi->destinations().empty());
    midi->sendBytes(Packet{0x90, 60, 64});
    EXPECT_TRUE(alsa->received.empty());
}

TEST_F(MidiConnectionTest, NetworkSessionIsListedWhileOpenAndComesWhenASystemDoes) {
    jack->present = false;
    alsa->present = false;
    auto midi = make();
    midi->setNetworkEnabled(true);
    EXPECT_TRUE(midi->networkEnabled());
    EXPECT_TRUE(midi->destinations().empty());  // nowhere to open it yet

    // Presence is noticed by the next periodic rescan, which opens the session and lists it with
    // system "network".
    jack->present = true;
    platform.advance(1.0);
    EXPECT_EQ(names(midi->destinations()), (std::vector<std::string>{"Doveded Session"}));
    EXPECT_EQ(midi->destinations()[0].system, "network");
    // With the session open, sending also goes through sendToSession.
    midi->sendBytes(Packet{0x80, 60, 64});
    EXPECT_EQ(jack->sessionReceived, (std::vector<Packet>{Packet{0x80, 60, 64}}));

    midi->setNetworkEnabled(false);
    EXPECT_FALSE(jack->sessionOpen);
    EXPECT_TRUE(midi->destinations().empty());
    // Later rescans must not reopen a session that was switched off.
    platform.advance(2.0);
    EXPECT_FALSE(jack->sessionOpen);
}

struct MidiSectionTest : MidiConnectionTest {
    Settings settings{&platform.defaults()};
    std::unique_ptr<MIDI> midi;
    int midiRequests = 0;
    std::vector<bool> enabled;

    // The provider makes the MIDI object on its first request and counts every request; the enable
    // callback records each value and stores it as MIDI mode; the third callback is left empty.
    MidiSettingsSection section() {
        return MidiSettingsSection(settings, platform.mainQueue(),
                                   {[this]() -> MIDI& {
                                        ++midiRequests;
                                        if (!midi) midi = make();
                                        return *midi;
                                    },
                                    [this](bool on) {
                                        enabled.push_back(on);
                                        settings.setMidiMode(on);
                                    },
                                    {}});
    }
};

TEST_F(MidiSectionTest, ChannelStepsWrapAroundAndOnlyOkStoresThem) {
    // Channels run 1 to 16 and wrap: 16 forward gives 1, 1 back gives 16; 7 steps to 8 or 6.
    const std::vector<std::tuple<int, bool, int>> steps = {
        {16, true, 1}, {1, false, 16}, {7, true, 8}, {7, false, 6}};
    for (auto [from, forward, to] : steps) {
        settings.setMidiChannel(static_cast<std::uint8_t>(from));
        // A fresh section each time, so appear reads the channel just stored.
        auto s = section();
        s.appear();
        forward ? s.advanceMidiChannel() : s.reverseMidiChannel();
        EXPECT_EQ(s.midiChannel(), to) << from;
        EXPECT_EQ(s.channelText(), std::to_string(to));
        s.cancel();
        // Cancel leaves the stored channel alone, and the stepped channel is still pending, since
        // the ok that follows stores it.
        EXPECT_EQ(settings.midiChannel(), from);
        s.ok();
        EXPECT_EQ(settings.midiChannel(), to);
    }
}

TEST_F(MidiSectionTest, ADamagedChannelShowsAsOne) {
    // 200 lies outside 1 to 16, so the section shows 1, and stepping back from there wraps to 16.
    platform.defaults().set("midiChannel", Value(200));
    Settings damaged(&platform.defaults());
    MidiSettingsSection s(damaged, platform.mainQueue(), {});
    s.appear();
    EXPECT_EQ(s.midiChannel(), 1);
    s.reverseMidiChannel();
    EXPECT_EQ(s.midiChannel(), 16);
}

TEST_F(MidiSectionTest, StatusTextListsTheDestinationsInCapitalsOrSaysNoneAvailable) {
    settings.setMidiMode(true);
    alsa->destinations = {"Synth", "Session 1"};
    auto s = section();
    s.appear();
    EXPECT_TRUE(s.displayOn());
    // Each destination name in capitals followed by a newline; with none, the text is "NONE
    // AVAILABLE" with no newline.
    EXPECT_EQ(s.statusText(), "SYNTH\nSESSION 1\n");
    EXPECT_EQ(s.destinationRows(), (std::vector<std::string>{"SYNTH", "SESSION 1"}));

    alsa->destinations.clear();
    // The fake's list changed, so the MIDI object must rescan before updateMidiDisplay reads it.
    midi->rescan();
    s.updateMidiDisplay();
    EXPECT_EQ(s.statusText(), "NONE AVAILABLE");

    s.pressedMidiButton();  // off: red and empty
    EXPECT_FALSE(s.displayOn());
    EXPECT_EQ(s.statusText(), "");
    // ok reports the new mode once through the enable callback, which also stores it.
    s.ok();
    EXPECT_EQ(enabled, std::vector<bool>{false});
    EXPECT_FALSE(settings.midiMode());
}

TEST_F(MidiSectionTest, MidiOffAtAppearanceMakesNoOutputObject) {
    auto s = section();
    s.appear();
    // With MIDI mode off, appear never asks for the MIDI object.
    EXPECT_EQ(midiRequests, 0);
    EXPECT_EQ(s.statusText(), "");
}

TEST_F(MidiSectionTest, NetworkSwitchActsAtOnceAndLooksAgainLater) {
    settings.setMidiMode(true);
    auto s = section();
    s.appear();
    EXPECT_EQ(s.statusText(), "NONE AVAILABLE");

    // The session shows up only some time after it is switched on.
    alsa->present = false;
    jack->present = false;
    // The push switches the MIDI object and the section's setting at once, but with no system
    // present the session cannot open yet.
    s.useNetworkButtonPushed();
    EXPECT_TRUE(midi->networkEnabled());
    EXPECT_TRUE(s.midiUseNetworkSetting());
    jack->present = true;
    platform.advance(1.0);  // the connection's rescan opens it
    EXPECT_EQ(s.statusText(), "NONE AVAILABLE");
    platform.advance(1.0);  // the section's second look
    EXPECT_EQ(s.statusText(), "DOVEDED SESSION\n");

    // A second push switches the session off and empties the status at once.
    s.useNetworkButtonPushed();
    EXPECT_FALSE(midi->networkEnabled());
    EXPECT_EQ(s.statusText(), "");
    s.cancel();  // the session's change stays; the stored setting does not
    EXPECT_FALSE(settings.midiUseNetwork());
    EXPECT_FALSE(jack->sessionOpen);
}

}  // namespace
}  // namespace doveded
