// A MIDI keyboard on a real JACK server plays into the Chords screen: the chord detective names
// what is held, the board marks the held notes in the key's colours and the note player sounds
// them; a keyboard unplugged mid-chord leaves nothing behind on any of them.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "fretboard/fretboard_rig.h"
#include "midi/midi_input.h"
#include "midi/midi_input_test_support.h"
#include "screens/chords/chords_view_controller.h"
#include "sound/audio_servers.h"
#include "ui/midi_input_handler.h"

namespace doveded {
namespace {

using testing::FretboardRig;

class ChordsMidiInputTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!testing::installed({"jackd"}))
            GTEST_SKIP() << "jackd is not installed (scripts/setup.sh installs jackd2)";
        try {
            jack = std::make_unique<testing::JackServer>();
        } catch (const std::exception& e) {
            FAIL() << "the JACK server for this test did not start: " << e.what();
        }
        rig.frame.hub.setCurrentKey("C");
        rig.frame.hub.setChordType("Major");
        screen.viewDidLoad();
        screen.viewWillAppear();
        screen.viewDidAppear();
        rig.frame.platform.advance(10.0);  // the chord strummed on appearing has ended
        input = std::make_unique<MidiInput>(rig.frame.platform.mainQueue(),
                                            MidiInput::systemBackends("Doveded"),
                                            [] { return std::string("All"); });
        input->setListener([this](const MidiNoteEvent& e) { handler.noteEvent(e); });
    }

    // Every position marked as held: (string, fret) to (look, title).
    std::map<std::pair<int, int>, std::pair<ButtonLook, std::string>> heldMarks() const {
        std::map<std::pair<int, int>, std::pair<ButtonLook, std::string>> marks;
        for (const auto& row : rig.view.buttons())
            for (const auto& b : row)
                if (b.held) marks[{b.string, b.fret}] = {b.held->look, b.held->title};
        return marks;
    }
    std::set<int> sounding() {
        auto player = rig.frame.players.playerFor(
            rig.frame.hub.instrumentCatalogue().effectiveSoundIdentifier("Electric Guitar"));
        std::set<int> notes;
        for (const auto& [note, since] : player->player().playingNotes()) notes.insert(note);
        return notes;
    }

    std::unique_ptr<testing::JackServer> jack;
    FretboardRig rig;
    ChordsViewController screen{rig.deps()};
    MidiInputHandler handler{rig.frame.hub, &rig.frame.players, rig.view};
    std::unique_ptr<MidiInput> input;
};

TEST_F(ChordsMidiInputTest,
       AChordPlayedIsNamedMarkedAndSoundedAndAnUnpluggedKeyboardLeavesNothing) {
    auto& platform = rig.frame.platform;
    screen.toggleNoteDetectionMode();
    ASSERT_TRUE(screen.chordDetectorOn());

    auto keys = std::make_unique<testing::TestKeyboard>("keys");
    ASSERT_TRUE(testing::pumpUntil(platform, [&] { return !input->openSources().empty(); }));
    ASSERT_TRUE(keys->waitUntilHeard());
    for (int note : {60, 64, 67}) keys->send({0x90, note, 100});
    ASSERT_TRUE(testing::pumpUntil(platform, [&] { return handler.heldNotes().size() == 3; }));

    EXPECT_THAT(screen.chordsState().detectorText, ::testing::StartsWith("C Major"));
    EXPECT_EQ(screen.detectedChordKey(), "C");
    EXPECT_EQ(screen.detectedChordType(), "Major");

    // Every position of the three notes on the guitar, C in the root's colour.
    std::map<std::pair<int, int>, std::pair<ButtonLook, std::string>> expected;
    for (int s = 0; s < rig.view.numberOfStrings(); ++s)
        for (int note : {60, 64, 67}) {
            const int fret = note - rig.view.openNoteForString(s);
            if (fret < 0 || fret > rig.view.supportedFrets()) continue;
            expected[{s, fret}] = {note == 60 ? ButtonLook::Root : ButtonLook::Selected,
                                   note == 60   ? "C"
                                   : note == 64 ? "E"
                                                : "G"};
        }
    ASSERT_GE(expected.size(), 9u);
    EXPECT_EQ(heldMarks(), expected);
    EXPECT_EQ(sounding(), (std::set<int>{60, 64, 67}));

    // A note outside the key shows in the third colour; let go, it leaves the chord named
    // and marked as before.
    keys->send({0x90, 61, 100});
    ASSERT_TRUE(testing::pumpUntil(platform, [&] { return handler.heldNotes().count(61); }));
    EXPECT_EQ(rig.view.button(1, 16).held->look, ButtonLook::Alternate);  // A string: C♯
    EXPECT_NE(screen.detectedChordType(), "Major");
    keys->send({0x80, 61, 0});
    ASSERT_TRUE(testing::pumpUntil(platform, [&] { return !handler.heldNotes().count(61); }));
    platform.advance(MainViewController::kMidiReleaseSettleSeconds);
    EXPECT_THAT(screen.chordsState().detectorText, ::testing::StartsWith("C Major"));
    EXPECT_EQ(heldMarks(), expected);

    // Unplugged with the chord held: the marks go, the notes stop, and the chord's name stays
    // (its notes end together).
    keys.reset();
    ASSERT_TRUE(testing::pumpUntil(platform, [&] { return handler.heldNotes().empty(); }));
    EXPECT_TRUE(heldMarks().empty());
    EXPECT_TRUE(sounding().empty()) << ::testing::PrintToString(sounding());
    EXPECT_TRUE(handler.soundingNotes().empty());
    EXPECT_TRUE(screen.midiHeldNotes().empty());
    platform.advance(1.0);
    EXPECT_THAT(screen.chordsState().detectorText, ::testing::StartsWith("C Major"));
}

}  // namespace
}  // namespace doveded
