/*
 * Tests the note player that DovededAudioPlayer::create returns: how an identifier picks a sound
 * program and gain, that its engine is built lazily and reads the settings then, how delayed notes
 * fire and drive a display, how the ways of stopping differ, and what MIDI bytes it echoes. Every
 * player comes from NotePlayerTest::make, which routes click names and MIDI packets into vectors
 * the tests read back. Time moves only when a test advances the platform or its manual queue, so
 * delays are checked to the millisecond.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "sound/doveded_audio_player.h"
#include "sound_test_support.h"
#include "store/settings.h"

namespace doveded {
namespace {

using Packet = std::vector<std::uint8_t>;

// Records what the player asks a display to do, in call order: piano keys with their held seconds,
// and strummed string numbers.
struct FakeFretboard final : NoteDisplay {
    std::vector<std::pair<int, double>> keys;
    std::vector<int> strums;
    void playKeyboardNote(int note, double seconds) override { keys.emplace_back(note, seconds); }
    void strumString(int string) override { strums.push_back(string); }
};

struct NotePlayerTest : ::testing::Test {
    TestPlatform platform;
    Settings settings{&platform.defaults()};
    InlineWorkQueue notePlayQueue{"HighPriorityNotePlayQueue", &platform.mainQueue()};
    std::vector<std::string> clicks;
    // Each packet is stored with the clock time it was sent, so the note-off delay can be
    // measured.
    std::vector<std::pair<double, Packet>> midiSent;
    SoundEngineConfig config = testing::offlineSoundConfig();

    // Every player shares this fixture's settings and config, so settings changed before a
    // player's first use are what its engine starts with.
    std::shared_ptr<DovededAudioPlayer> make(const std::string& identifier) {
        return DovededAudioPlayer::create(
            identifier, NotePlayerContext{settings, platform.clock(), platform.mainQueue(),
                                          notePlayQueue, &platform.notifications(), config,
                                          [this](const std::string& c) { clicks.push_back(c); },
                                          [this](std::span<const std::uint8_t> b) {
                                              midiSent.emplace_back(platform.clock().now(),
                                                                    Packet(b.begin(), b.end()));
                                          }});
    }
};

TEST_F(NotePlayerTest, IdentifierChoosesSoundAndGain) {
    // Expected banks come from the shared program table for the same resources rather than from
    // fixed program numbers.
    const auto& programs = SoundPrograms::shared(config.resources);
    struct Case {
        std::string identifier, sound;
        float gain;
    };
    // Only the bass identifiers get gain 0.8; both overdrive identifiers map to the Electric
    // sound.
    const std::vector<Case> cases = {
        {"Bass", "Bass", 0.8f},          {"Fretless Bass", "Fretless Bass", 0.8f},
        {"Overdrive", "Electric", 0.5f}, {"Overdrive Lead", "Electric", 0.5f},
        {"Piano", "Piano", 0.5f},        {"Theremin", "Theremin", 0.5f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.identifier);
        auto p = make(c.identifier);
        EXPECT_EQ(p->soundID(), c.sound);
        EXPECT_FLOAT_EQ(p->defaultGain(), c.gain);
        EXPECT_TRUE(p->stillPlaying());
        // Checked before player() on the next line, which is what builds the engine.
        EXPECT_FALSE(p->hasPlayer());  // built on first use
        EXPECT_EQ(p->player().currentSoundBank(), programs.programFor(c.sound));
    }
    // An identifier without a program of its own plays the fallback sound, and is heard.
    auto unknown = make("Theremin");
    // soundID still reports "Theremin", yet the bank is the Acoustic program, and that fallback
    // sound is audible.
    EXPECT_EQ(unknown->player().currentSoundBank(), programs.programFor("Acoustic"));
    unknown->playSoundByNote(57);
    EXPECT_GT(testing::rms(unknown->player().renderMono(22050)), 0.005);
}

TEST_F(NotePlayerTest, FirstUseTakesReverbDistortionAndReferenceFromTheSettings) {
    settings.setReverbAmount(0.25f);
    settings.setDistortionAmount(0.5f);
    settings.setReferenceFrequency(443.0f);
    auto p = make("Acoustic");
    // The stored 0.25 reverb reads as 25 on the engine, but the 0.5 distortion reads as 10, so the
    // two use different scales.
    EXPECT_FLOAT_EQ(p->player().reverbValue(), 25.0f);
    EXPECT_FLOAT_EQ(p->player().distortionValue(), 10.0f);
    EXPECT_FLOAT_EQ(p->player().referenceFrequency(), 443.0f);
}

TEST_F(NotePlayerTest, NotesOutsideTheMidiRangePlayTheHiHatClick) {
    auto p = make("Piano");
    // 128 is the first value above the MIDI range 0..127 and -1 the first below; each gives a
    // HiHat click and no engine note.
    for (int note : {200, 128, -1, -99}) p->playSoundByNote(note);
    EXPECT_EQ(clicks, (std::vector<std::string>{"HiHat", "HiHat", "HiHat", "HiHat"}));
    EXPECT_TRUE(p->player().playingNotes().empty());
    // The range ends, 127 and 0, sound as notes and add no click.
    p->playSoundByNote(127);
    p->playSoundByNote(0);
    EXPECT_EQ(clicks.size(), 4u);
    EXPECT_EQ(p->player().playingNotes().size(), 2u);
}

TEST_F(NotePlayerTest, ScheduledNotesSoundAfterTheirDelayAndShowOnTheFretboard) {
    FakeFretboard fretboard;
    std::vector<bool> button;
    auto p = make("Acoustic");
    // Delays are in milliseconds: 29 ms after scheduling the 30 ms note is silent, at 30 ms it
    // sounds.
    p->scheduleNotetoBePlayed(
        NoteToBePlayed(52, 4, &fretboard, [&](bool on) { button.push_back(on); }), 30.0);
    p->scheduleNotetoBePlayed(NoteToBePlayed(57, 3, &fretboard), 60.0);
    EXPECT_EQ(p->activeTimerCount(), 2u);
    platform.advance(0.029);
    EXPECT_TRUE(p->player().playingNotes().empty());
    platform.advance(0.001);
    EXPECT_EQ(p->player().playingNotes().count(52), 1u);
    EXPECT_EQ(fretboard.strums, std::vector<int>{4});
    EXPECT_EQ(button, std::vector<bool>{true});
    platform.advance(0.03);
    EXPECT_EQ(p->player().playingNotes().count(57), 1u);
    EXPECT_EQ(fretboard.strums, (std::vector<int>{4, 3}));
    EXPECT_EQ(p->activeTimerCount(), 0u);
    platform.advance(0.5);
    // The button callback gets true when the note starts and false once it has finished, by 0.56 s
    // here.
    EXPECT_EQ(button, (std::vector<bool>{true, false}));
    EXPECT_GT(testing::rms(p->player().renderMono(22050)), 0.005);

    // On the piano the key is pressed instead.
    settings.setCurrentInstrument("Piano");
    // With Piano as the current instrument, the display's key is pressed for 0.4 s instead of a
    // string being strummed; drain runs that queued display work.
    p->playNote(NoteToBePlayed(60, 0, &fretboard));
    platform.manualQueue().drain();
    EXPECT_EQ(fretboard.keys, (std::vector<std::pair<int, double>>{{60, 0.4}}));
}

TEST_F(NotePlayerTest, StoppingBeforeTheDelayKeepsTheNoteSilent) {
    // Each of the three stopping calls is tried on a fresh player 200 ms into a 500 ms delay.
    for (int way = 0; way < 3; ++way) {
        SCOPED_TRACE(way);
        auto p = make("Acoustic");
        p->scheduleNotetoBePlayed(NoteToBePlayed(57, 0, nullptr), 500.0);
        platform.advance(0.2);
        if (way == 0) p->stopAllNotes();
        if (way == 1) p->clearTimers();
        if (way == 2) p->clearPlayers();
        EXPECT_FALSE(p->stillPlaying());
        if (way > 0) {
            EXPECT_EQ(p->activeTimerCount(), 0u);  // stopping alone lets them run out
        }
        // By 1.2 s the 500 ms note would have fired had it not been stopped.
        platform.advance(1.0);
        EXPECT_EQ(p->activeTimerCount(), 0u);
        EXPECT_TRUE(p->player().playingNotes().empty());
        EXPECT_EQ(testing::rms(p->player().renderMono(11025)), 0.0);
    }
    // A new schedule plays again.
    auto p = make("Acoustic");
    // Stopping beforehand does not block notes scheduled after it.
    p->stopAllNotes();
    p->scheduleNotetoBePlayed(NoteToBePlayed(57, 0, nullptr), 10.0);
    platform.advance(0.02);
    EXPECT_EQ(p->player().playingNotes().count(57), 1u);
}

TEST_F(NotePlayerTest, ANoteStillWaitingWhenThePlayerIsGoneDoesNothing) {
    auto p = make("Acoustic");
    FakeFretboard fretboard;
    p->scheduleNotetoBePlayed(NoteToBePlayed(57, 0, &fretboard), 100.0);
    // Drops the only reference while the 100 ms timer is pending; when it fires it reaches no
    // player and the display sees no strum.
    p.reset();
    platform.advance(0.5);
    EXPECT_TRUE(fretboard.strums.empty());
}

TEST_F(NotePlayerTest, AllNotesOffSilencesWithoutCancellingAndClearPlayersRebuilds) {
    auto p = make("Piano");
    p->playSoundByNote(60);
    p->scheduleNotetoBePlayed(NoteToBePlayed(64, 0, nullptr), 100.0);
    // Silences what is sounding but keeps the pending 100 ms note, which still sounds by 0.2 s.
    p->allNotesOff();
    EXPECT_TRUE(p->player().playingNotes().empty());
    EXPECT_TRUE(p->stillPlaying());
    platform.advance(0.2);
    EXPECT_EQ(p->player().playingNotes().count(64), 1u);

    p->clearPlayers();
    EXPECT_FALSE(p->hasPlayer());
    p->playSoundByNote(67);
    EXPECT_TRUE(p->hasPlayer());
    EXPECT_EQ(p->player().playingNotes().count(67), 1u);

    // Silencing a player that never sounded builds nothing.
    auto idle = make("Banjo");
    idle->allNotesOff();
    idle->stopAllNotes();
    EXPECT_FALSE(idle->hasPlayer());
}

TEST_F(NotePlayerTest, MidiEchoSendsNoteOnNowAndNoteOffFourHundredMillisecondsLater) {
    auto p = make("Piano");
    p->playNoteToMidi(60);
    EXPECT_TRUE(midiSent.empty());  // output off

    settings.setMidiMode(true);
    // Status bytes are 0x90 or 0x80 plus the channel minus one: channel 10 gives 0x99 and 0x89,
    // channel 16 gives 0x9F and 0x8F.
    const std::vector<std::tuple<int, std::uint8_t, std::uint8_t>> channels = {
        {1, 0x90, 0x80}, {10, 0x99, 0x89}, {16, 0x9F, 0x8F}};
    for (auto [channel, on, off] : channels) {
        SCOPED_TRACE(channel);
        midiSent.clear();
        settings.setMidiChannel(static_cast<std::uint8_t>(channel));
        const double start = platform.clock().now();
        p->playNoteToMidi(60);
        ASSERT_EQ(midiSent.size(), 1u);
        EXPECT_EQ(midiSent[0].second, (Packet{on, 60, 64}));
        // The note-off keeps the note-on's channel even when the setting changes meanwhile.
        settings.setMidiChannel(3);
        // Nothing is sent at 399 ms; the note-off arrives exactly at 400 ms.
        platform.manualQueue().advanceTo(start + 0.399);
        EXPECT_EQ(midiSent.size(), 1u);
        platform.manualQueue().advanceTo(start + 0.4);
        ASSERT_EQ(midiSent.size(), 2u);
        EXPECT_EQ(midiSent[1].second, (Packet{off, 60, 64}));
        EXPECT_NEAR(midiSent[1].first - start, 0.4, 1e-9);
    }
    // A rest or marker is no MIDI note.
    midiSent.clear();
    // Values outside 0..127 send nothing, even with MIDI mode on.
    p->playNoteToMidi(200);
    p->playNoteToMidi(-1);
    platform.advance(1.0);
    EXPECT_TRUE(midiSent.empty());
}

TEST_F(NotePlayerTest, ADamagedMidiChannelSendsOnChannelOne) {
    // Writing 200 straight into the defaults skips the setter; Settings reads it back unchanged,
    // yet the player sends on channel 1 and logs the bad value.
    platform.defaults().set("midiChannel", Value(200));
    platform.defaults().set("midiMode", Value(true));
    Settings damaged(&platform.defaults());
    ASSERT_EQ(damaged.midiChannel(), 200);
    testing::LogCapture log;
    // No notification target and an empty click callback: this test needs only the MIDI output.
    auto p = DovededAudioPlayer::create(
        "Piano", NotePlayerContext{damaged,
                                   platform.clock(),
                                   platform.mainQueue(),
                                   notePlayQueue,
                                   nullptr,
                                   config,
                                   {},
                                   [this](std::span<const std::uint8_t> b) {
                                       midiSent.emplace_back(0.0, Packet(b.begin(), b.end()));
                                   }});
    p->playNoteToMidi(62);
    platform.advance(0.5);
    ASSERT_EQ(midiSent.size(), 2u);
    EXPECT_EQ(midiSent[0].second, (Packet{0x90, 62, 64}));
    EXPECT_EQ(midiSent[1].second, (Packet{0x80, 62, 64}));
    EXPECT_TRUE(log.contains("MIDI channel 200 is out of range"));
}

}  // namespace
}  // namespace doveded
