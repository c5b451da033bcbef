// The hub's note players, click sounds and MIDI object.
#include "sound/hub_sound.h"

#include <gtest/gtest.h>

#include "midi/midi_output.h"
#include "platform/platform.h"
#include "sound/doveded_audio_player.h"
#include "sound_test_support.h"
#include "store/doveded_shared_data.h"

namespace doveded {
namespace {

using Packet = std::vector<std::uint8_t>;

// One MIDI system with a synthesiser on it, recording what it is sent.
struct Synth {
    std::vector<Packet> received;
    bool sessionOpen = false;
};

class SynthBackend final : public MidiBackend {
  public:
    explicit SynthBackend(std::shared_ptr<Synth> synth) : synth_(std::move(synth)) {}
    std::string systemName() const override { return "Test"; }
    std::vector<std::string> scanDestinations() override { return {"Synth"}; }
    std::optional<std::string> send(const std::string&,
                                    std::span<const std::uint8_t> bytes) override {
        synth_->received.emplace_back(bytes.begin(), bytes.end());
        return std::nullopt;
    }
    bool openSessionPort(const std::string&) override { return synth_->sessionOpen = true; }
    void closeSessionPort() override { synth_->sessionOpen = false; }
    bool sessionPortOpen() const override { return synth_->sessionOpen; }
    std::optional<std::string> sendToSession(std::span<const std::uint8_t>) override {
        return std::nullopt;
    }

  private:
    std::shared_ptr<Synth> synth_;
};

Paths shippedResources() {
    Paths paths;
    paths.resources = testing::resourcesFolder();
    return paths;
}

struct HubSoundTest : ::testing::Test {
    TestPlatform platform{shippedResources()};
    DovededSharedData hub{platform};
    std::shared_ptr<Synth> synth = std::make_shared<Synth>();
    int midiObjectsMade = 0;
    SoundEngineConfig engine = testing::offlineSoundConfig();

    void SetUp() override {
        hub.setAudioFactories({[this] { return engine; },
                               [this] {
                                   ++midiObjectsMade;
                                   std::vector<std::unique_ptr<MidiBackend>> backends;
                                   backends.push_back(std::make_unique<SynthBackend>(synth));
                                   return backends;
                               }});
    }
};

TEST_F(HubSoundTest, InstrumentsWithTheSameSoundShareOneNotePlayer) {
    const auto electric = hub.getAudioPlayer("Electric Guitar");
    EXPECT_EQ(electric->soundID(), "Electric");
    EXPECT_EQ(hub.getAudioPlayer("7-String Guitar"), electric);
    EXPECT_EQ(&hub.audioPlayer(), electric.get());  // the current instrument's
    EXPECT_EQ(hub.getAudioPlayer("Bass Guitar")->defaultGain(), 0.8f);
    EXPECT_NE(hub.getAudioPlayer("Acoustic Guitar"), electric);

    // An instrument set to play the piano sound shares the piano's player.
    hub.instrumentCatalogue().setInstrumentPianoSound("Banjo", true);
    EXPECT_EQ(hub.getAudioPlayer("Banjo"), hub.getAudioPlayer("Piano"));

    // The players sound, and memory pressure releases their engines until the next note.
    electric->playSoundByNote(52);
    EXPECT_GT(testing::rms(electric->player().renderMono(11025)), 0.005);
    hub.clearUnused();
    EXPECT_FALSE(electric->hasPlayer());
    electric->playSoundByNote(52);
    EXPECT_TRUE(electric->hasPlayer());
}

TEST_F(HubSoundTest,
       AnInstrumentsOwnReverbAndDistortionReachItsPlayerAndOutliveEnginesAndRestarts) {
    hub.settings().setReverbAmount(0.1f);
    hub.instrumentCatalogue().setInstrumentReverb("Electric Guitar", 0.6);
    hub.instrumentCatalogue().setInstrumentDistortion("Electric Guitar", 0.3);

    const auto electric = hub.getAudioPlayer("Electric Guitar");
    EXPECT_FLOAT_EQ(electric->player().reverbValue(), 60.0f);
    // Memory pressure drops the engine; the next one keeps the instrument's amounts.
    hub.clearUnused();
    electric->playSoundByNote(52);
    EXPECT_FLOAT_EQ(electric->player().reverbValue(), 60.0f);

    // A second instrument on the same sound with no reverb of its own plays with the settings'.
    EXPECT_EQ(hub.getAudioPlayer("7-String Guitar"), electric);
    EXPECT_FLOAT_EQ(electric->player().reverbValue(), 10.0f);

    // The record is kept in the settings: a new hub (the next start) sounds the same.
    DovededSharedData next{platform};
    next.setAudioFactories({[this] { return engine; }, {}});
    EXPECT_FLOAT_EQ(next.getAudioPlayer("Electric Guitar")->player().reverbValue(), 60.0f);
}

TEST_F(HubSoundTest, SwitchingInstrumentSilencesTheOneBeingLeft) {
    hub.settings().setCurrentInstrument("Electric Guitar");
    const auto electric = hub.getAudioPlayer("Electric Guitar");
    electric->playSoundByNote(52);
    electric->scheduleNotetoBePlayed(NoteToBePlayed(57, 2, nullptr), 500.0);
    const double ringing = testing::rms(electric->player().renderMono(testing::kRate / 10));
    ASSERT_GT(ringing, 0.005);
    ASSERT_EQ(electric->activeTimerCount(), 1u);

    hub.settings().setCurrentInstrument("Piano");
    EXPECT_TRUE(electric->player().playingNotes().empty());
    EXPECT_EQ(electric->activeTimerCount(), 0u) << "the strum still waiting is called off";
    // Released: past the release the string is quiet, where a held one still rings.
    electric->player().renderMono(testing::kRate);
    EXPECT_LT(testing::rms(electric->player().renderMono(testing::kRate / 10)), 0.05 * ringing);

    // Leaving an instrument whose sound never played builds no engine for it.
    hub.settings().setCurrentInstrument("Banjo");
    EXPECT_FALSE(hub.getAudioPlayer("Piano")->hasPlayer());
}

TEST_F(HubSoundTest, AReverbWrittenThroughTheCatalogueIsHeardInTheNextNote) {
    const auto electric = hub.getAudioPlayer("Electric Guitar");
    // The tail after a short note is stopped: reverb is what is left of it.
    auto tail = [&] {
        electric->allNotesOff();
        electric->player().renderMono(2 * testing::kRate);  // the last note dies away
        electric->playSoundByNote(52);
        electric->player().renderMono(testing::kRate * 3 / 10);
        electric->allNotesOff();
        electric->player().renderMono(testing::kRate / 2);
        return testing::rms(electric->player().renderMono(testing::kRate / 2));
    };
    const double dry = tail();
    // Not through the chooser: the catalogue's own writer, as the command line or a restore.
    hub.instrumentCatalogue().setInstrumentReverb("Electric Guitar", 0.8);
    EXPECT_FLOAT_EQ(electric->player().reverbValue(), 80.0f);
    EXPECT_GT(tail(), 5.0 * dry);

    hub.instrumentCatalogue().setInstrumentDistortion("Electric Guitar", 0.5);
    EXPECT_FLOAT_EQ(electric->player().distortionValue(), 10.0f);
    // An instrument whose sound has not played gets no engine built for it.
    hub.instrumentCatalogue().setInstrumentReverb("Banjo", 0.5);
    EXPECT_FALSE(hub.getAudioPlayer("Banjo")->hasPlayer());
}

TEST_F(HubSoundTest, NotePlayersAreFoundBySoundAndANewReferencePitchRetunesTheSoundingOnes) {
    const auto piano = hub.notePlayer("Piano");
    EXPECT_EQ(piano, hub.getAudioPlayer("Piano"));
    EXPECT_EQ(hub.notePlayer("Electric"), hub.getAudioPlayer("Electric Guitar"));
    const auto idle = hub.notePlayer("Acoustic");
    EXPECT_FALSE(idle->hasPlayer());

    auto playA4 = [&] {
        piano->allNotesOff();
        piano->player().renderMono(testing::kRate / 10);
        piano->playSoundByNote(69);
        return testing::pitchAt(piano->player().renderMono(testing::kRate / 2), 4410);
    };
    const auto before = playA4();
    hub.settings().setReferenceFrequency(445.0f);
    hub.retuneAudioPlayers(445.0f);
    EXPECT_FALSE(idle->hasPlayer()) << "no engine built just to retune it";
    const auto after = playA4();
    ASSERT_TRUE(before && after);
    EXPECT_NEAR(testing::centsBetween(*before, *after), 1200.0 * std::log2(445.0 / 440.0), 1.0);
    // The idle one reads the setting when its next note builds it.
    EXPECT_FLOAT_EQ(idle->player().referenceFrequency(), 445.0f);
}

TEST_F(HubSoundTest, ClickSoundsAreFoundByFileNameAndUnknownOnesDoNothing) {
    // Without a SoundFont a click cannot sound and says "Failed:" each time it is asked for,
    // which shows which names reach a player.
    engine.soundFont.reset();
    for (const char* known : {"Kick", "Kick.mp3", "WoodBlock.caf", "HiHat", "Bongo", "Snare"}) {
        testing::LogCapture log;
        hub.playSound(known);
        EXPECT_TRUE(log.contains("Failed:")) << known;
    }
    for (const char* unknown : {"Cowbell", "", ".mp3", "kick"}) {
        testing::LogCapture log;
        hub.playSound(unknown);
        EXPECT_TRUE(log.lines().empty()) << unknown;
    }
    // A note player's out-of-range note plays the hub's HiHat.
    testing::LogCapture log;
    hub.audioPlayer().playSoundByNote(200);
    EXPECT_TRUE(log.contains("Failed:"));
}

TEST_F(HubSoundTest, MidiIsMadeOnceAndPlayedNotesAreEchoedWhileOutputIsOn) {
    hub.settings().setMidiUseNetwork(true);
    EXPECT_EQ(MIDI::toString(hub.midi().destinations().at(0)), "Synth");
    EXPECT_EQ(&hub.midi(), &hub.midi());
    EXPECT_EQ(midiObjectsMade, 1);
    EXPECT_TRUE(synth->sessionOpen);  // the setting opened the network session

    hub.settings().setMidiUseNetwork(false);
    hub.enableMidi(true);
    EXPECT_TRUE(hub.settings().midiMode());
    EXPECT_FALSE(synth->sessionOpen);  // on: the session follows the setting

    hub.settings().setMidiChannel(2);
    hub.getAudioPlayer("Piano")->playNoteToMidi(60);
    platform.advance(0.4);
    EXPECT_EQ(synth->received, (std::vector<Packet>{{0x91, 60, 64}, {0x81, 60, 64}}));

    hub.enableMidi(false);
    EXPECT_FALSE(hub.settings().midiMode());
    hub.getAudioPlayer("Piano")->playNoteToMidi(62);
    platform.advance(0.5);
    EXPECT_EQ(synth->received.size(), 2u);
}

// Notes still waiting when the hub goes do nothing.
TEST(HubSoundLifetime, ANoteOffDueAfterTheHubHasGoneIsDropped) {
    TestPlatform platform{shippedResources()};
    auto synth = std::make_shared<Synth>();
    {
        DovededSharedData hub(platform);
        hub.setAudioFactories({[] { return testing::offlineSoundConfig(); },
                               [synth] {
                                   std::vector<std::unique_ptr<MidiBackend>> b;
                                   b.push_back(std::make_unique<SynthBackend>(synth));
                                   return b;
                               }});
        hub.enableMidi(true);
        hub.audioPlayer().playNoteToMidi(64);
        EXPECT_EQ(synth->received.size(), 1u);
    }
    platform.advance(1.0);
    EXPECT_EQ(synth->received.size(), 1u);
}

// The environment variables win over the settings, for one run; clear them for this test.
class AudioSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"DOVEDED_AUDIO_DRIVER", "DOVEDED_SOUNDFONT"}) {
            const char* v = std::getenv(name);
            saved_.emplace_back(name, v ? std::optional<std::string>(v) : std::nullopt);
            unsetenv(name);
        }
    }
    void TearDown() override {
        for (const auto& [name, v] : saved_)
            if (v) setenv(name.c_str(), v->c_str(), 1);
    }

  private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(AudioSettingsTest, TheDriverAndSoundFontSettingsChooseTheHubsSoundUnlessTheEnvironmentDoes) {
    TestPlatform platform{shippedResources()};
    DovededSharedData hub{platform};
    const auto resources = platform.paths().resources;

    // Nothing chosen: the usual driver order and a SoundFont found in the usual places.
    auto config = defaultSoundEngine(resources, hub.settings());
    EXPECT_EQ(config.output.driver, "");
    EXPECT_TRUE(config.output.live);

    hub.settings().setAudioDriver("alsa");
    hub.settings().setSoundFont("/nowhere/Mine.sf2");
    config = defaultSoundEngine(resources, hub.settings());
    EXPECT_EQ(config.output.driver, "alsa");
    ASSERT_TRUE(config.soundFont);
    EXPECT_EQ(*config.soundFont, "/nowhere/Mine.sf2");  // the user's choice, not replaced

    // Stored, so that the next start uses them too.
    EXPECT_EQ(platform.defaults().text("audioDriver"), "alsa");
    EXPECT_EQ(platform.defaults().text("soundFont"), "/nowhere/Mine.sf2");

    setenv("DOVEDED_AUDIO_DRIVER", "none", 1);
    EXPECT_EQ(defaultSoundEngine(resources, hub.settings()).output.driver, "none");
}

}  // namespace
}  // namespace doveded
