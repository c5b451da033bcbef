// MIDI output over a real JACK server (dummy backend) that the test starts and stops.

#include <gtest/gtest.h>
#include <rtmidi/RtMidi.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "midi/midi_output.h"
#include "platform/platform.h"
#include "sound/audio_servers.h"
#include "sound/doveded_audio_player.h"
#include "store/settings.h"
#include "support/test_support.h"

namespace doveded {
namespace {

using namespace std::chrono_literals;
using Packet = std::vector<std::uint8_t>;

// A JACK MIDI input of the test's own that keeps what arrives.
class Receiver {
  public:
    explicit Receiver(const std::string& port) : in_(RtMidi::UNIX_JACK, "doveded-receiver") {
        in_.openVirtualPort(port);
    }
    // Waits (real time) until `count` messages have arrived or the time is up.
    // Collects until `count` messages are in or the time is up; generous times only cost a
    // wait when something is missing, and a loaded test machine can be slow to deliver.
    const std::vector<Packet>& waitFor(std::size_t count, std::chrono::milliseconds timeout) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        do {
            Packet m;
            while (in_.getMessage(&m), !m.empty()) got_.push_back(m);
            if (got_.size() >= count) break;
            std::this_thread::sleep_for(5ms);
        } while (std::chrono::steady_clock::now() < deadline);
        return got_;
    }
    RtMidiIn& in() { return in_; }
    // Lets what is under way arrive, and forgets everything received.
    void forget() {
        std::this_thread::sleep_for(50ms);
        waitFor(1000, 0ms);
        got_.clear();
    }
    // A new JACK connection carries data only from a later process cycle, and on a loaded
    // machine that can be a while: sends a harmless controller reset until one arrives, so
    // that what the test sends next is not lost to the connection's start. Forgets the probes.
    bool primedBy(MIDI& midi) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < deadline) {
            midi.sendBytes(Packet{0xBF, 121, 0});
            if (!waitFor(1, 50ms).empty()) {
                forget();
                return true;
            }
        }
        return false;
    }

  private:
    RtMidiIn in_;
    std::vector<Packet> got_;
};

bool listed(MIDI& midi, const std::string& suffix) {
    for (const auto& d : midi.destinations())
        if (d.name.size() >= suffix.size() &&
            d.name.compare(d.name.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    return false;
}

// Rescans (real time) until the destination shows up.
bool waitUntilListed(MIDI& midi, const std::string& suffix) {
    for (int i = 0; i < 1000 && !listed(midi, suffix); ++i) {
        std::this_thread::sleep_for(10ms);
        midi.rescan();
    }
    return listed(midi, suffix);
}

struct JackMidiTest : ::testing::Test {
    std::unique_ptr<testing::JackServer> jack;
    TestPlatform platform;
    Settings settings{&platform.defaults()};
    InlineWorkQueue notePlayQueue{"HighPriorityNotePlayQueue", &platform.mainQueue()};

    void SetUp() override {
        if (!testing::installed({"jackd"}))
            GTEST_SKIP() << "jackd is not installed (scripts/setup.sh installs jackd2)";
        try {
            jack = std::make_unique<testing::JackServer>();
        } catch (const std::exception& e) {
            FAIL() << "the JACK server for this test did not start (the set-up installs "
                      "jackd2): "
                   << e.what();
        }
    }

    std::unique_ptr<MIDI> makeMidi() {
        return std::make_unique<MIDI>(platform.mainQueue(),
                                      MidiConnection::systemBackends("Doveded"));
    }

    std::shared_ptr<DovededAudioPlayer> notePlayer(MIDI& midi) {
        SoundEngineConfig silent;
        silent.output.live = false;
        return DovededAudioPlayer::create(
            "Piano", NotePlayerContext{
                         settings,
                         platform.clock(),
                         platform.mainQueue(),
                         notePlayQueue,
                         nullptr,
                         silent,
                         {},
                         [&midi](std::span<const std::uint8_t> bytes) { midi.sendBytes(bytes); }});
    }
};

TEST_F(JackMidiTest, APlayedNoteReachesAJackClientAndEndsFourHundredMillisecondsLater) {
    Receiver keys("keys");
    auto midi = makeMidi();
    ASSERT_TRUE(waitUntilListed(*midi, ":keys"));
    ASSERT_TRUE(keys.primedBy(*midi));
    settings.setMidiMode(true);
    settings.setMidiChannel(1);
    auto player = notePlayer(*midi);

    player->playNoteToMidi(60);
    EXPECT_EQ(keys.waitFor(1, 10000ms), (std::vector<Packet>{{0x90, 60, 64}}));
    platform.advance(0.399);
    EXPECT_EQ(keys.waitFor(2, 150ms).size(), 1u);
    platform.advance(0.001);
    EXPECT_EQ(keys.waitFor(2, 10000ms), (std::vector<Packet>{{0x90, 60, 64}, {0x80, 60, 64}}));

    // Output off: nothing more goes out.
    settings.setMidiMode(false);
    player->playNoteToMidi(62);
    platform.advance(0.5);
    EXPECT_EQ(keys.waitFor(3, 200ms).size(), 2u);
}

TEST_F(JackMidiTest, ADestinationThatGoesMidNoteIsDroppedAndTheOthersStillGetTheNoteOff) {
    auto staying = std::make_unique<Receiver>("staying");
    auto leaving = std::make_unique<Receiver>("leaving");
    auto midi = makeMidi();
    ASSERT_TRUE(waitUntilListed(*midi, ":staying"));
    ASSERT_TRUE(waitUntilListed(*midi, ":leaving"));
    ASSERT_TRUE(staying->primedBy(*midi));
    ASSERT_TRUE(leaving->primedBy(*midi));
    staying->forget();  // it heard the other's probes too
    settings.setMidiMode(true);
    settings.setMidiChannel(16);
    auto player = notePlayer(*midi);

    player->playNoteToMidi(64);
    EXPECT_EQ(leaving->waitFor(1, 10000ms).size(), 1u);
    leaving.reset();  // gone before the note-off
    platform.advance(0.4);
    EXPECT_EQ(staying->waitFor(2, 10000ms), (std::vector<Packet>{{0x9F, 64, 64}, {0x8F, 64, 64}}));
    for (int i = 0; i < 100 && listed(*midi, ":leaving"); ++i) {
        std::this_thread::sleep_for(10ms);
        midi->rescan();
    }
    EXPECT_FALSE(listed(*midi, ":leaving"));
}

TEST_F(JackMidiTest, NetworkSessionIsAPortOtherProgramsConnectTo) {
    auto midi = makeMidi();
    midi->setNetworkEnabled(true);
    EXPECT_TRUE(listed(*midi, "Doveded Session"));

    // A program connects to the session's port and hears what is sent.
    RtMidiIn listener(RtMidi::UNIX_JACK, "doveded-listener");
    unsigned session = listener.getPortCount();
    for (unsigned i = 0; i < listener.getPortCount(); ++i)
        if (listener.getPortName(i).find("Doveded Session") != std::string::npos) session = i;
    ASSERT_LT(session, listener.getPortCount());
    listener.openPort(session, "from-session");
    // Sent again until heard: the new connection carries data only from a later cycle.
    Packet m;
    for (int i = 0; i < 200 && m.empty(); ++i) {
        midi->sendBytes(Packet{0x90, 67, 64});
        for (int j = 0; j < 10 && m.empty(); ++j) {
            std::this_thread::sleep_for(5ms);
            listener.getMessage(&m);
        }
    }
    EXPECT_EQ(m, (Packet{0x90, 67, 64}));

    midi->setNetworkEnabled(false);
    EXPECT_FALSE(listed(*midi, "Doveded Session"));
}

TEST(MidiWithoutSystems, NoMidiSystemMeansNoDestinationsAndSendingDoesNothing) {
    // A JACK server name nobody runs, and no server may be started for us.
    ::setenv("JACK_DEFAULT_SERVER", ("doveded-absent-" + std::to_string(::getpid())).c_str(), 1);
    ::setenv("JACK_NO_START_SERVER", "1", 1);
    TestPlatform platform;
    MIDI midi(platform.mainQueue(), MidiConnection::systemBackends("Doveded"));
    platform.advance(2.0);
    for (const auto& d : midi.destinations()) EXPECT_NE(d.system, "JACK") << d.name;
    std::error_code ec;
    if (!std::filesystem::exists("/dev/snd/seq", ec)) {
        EXPECT_TRUE(midi.destinations().empty());
        midi.setNetworkEnabled(true);
        EXPECT_TRUE(midi.destinations().empty());
    }
    midi.sendBytes(Packet{0x90, 60, 64});
}

}  // namespace
}  // namespace doveded
