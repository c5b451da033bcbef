/*
 * Drives the metronome screen's view controller against a hub fixture whose test platform runs
 * only when a test advances its clock. Each test calls the screen, then advances the platform so
 * that work posted to the main queue and any timers run. It then checks the metronome engine, the
 * preset store, the shared sound names or the owner's counters. Further cases check the shipped
 * preset list, how raw resource entries get their defaults, and a store that is damaged or cannot
 * be written.
 */
#include "screens/metronome/metronome_view_controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "metronome/metronome_model.h"
#include "metronome/metronome_presets.h"
#include "metronome/metronome_test_support.h"
#include "platform/notification_names.h"
#include "sound/sound_player.h"
#include "theory/theory_resources.h"

namespace doveded {
namespace {

// Counts the close and minimise requests the screen sends to whoever owns its popover.
struct Owner final : MetronomePopoverProtocol {
    int closed = 0;
    int minimised = 0;
    void closeMetronomePopover() override { ++closed; }
    void minimiseMetronomePopover() override { ++minimised; }
};

// The shipped presets in the order the MetronomePresets property list yields them; its size is
// also the preset count a fresh or recovered store must hold.
const std::vector<std::string> kResourceOrder = {
    "4/4",       "3/4", "2/4",         "6/8",           "9/8",           "12/8",
    "5/4",       "7/8", "4/4 Eighths", "Son Clave 3-2", "Son Clave 2-3", "Rumba Clave 3-2",
    "Bossa Nova"};

// Bases are built before members, so the fixture's hub already exists when `screen` is constructed
// with it and with `owner`.
struct MetronomeScreenTest : ::testing::Test, testing::MetronomeHubFixture {
    Owner owner;
    std::unique_ptr<MetronomeViewController> screen =
        std::make_unique<MetronomeViewController>(hub, &owner);

    // Settling after viewWillAppear lets the queued preset read-back and first load finish before
    // any test body runs.
    void SetUp() override {
        screen->viewWillAppear();
        settle();
    }
    // Lets the main queue run what the screen handed to it.
    void settle() { platform.advance(0.001); }
    // Looks in the screen's list, not the store, and gives -1 when the name is absent. Callers
    // look rows up again after each change because rows can shift.
    int rowOf(const std::string& name) {
        const auto& names = screen->presetNameArray();
        const auto it = std::find(names.begin(), names.end(), name);
        return it == names.end() ? -1 : static_cast<int>(it - names.begin());
    }
    // Reads the store directly, so it shows what was saved whatever the screen's list currently
    // holds.
    std::vector<std::string> storedNames() {
        std::vector<std::string> names;
        for (const auto& p : hub.managedObjectContext().fetchPresets()) names.push_back(p.name);
        return names;
    }
    // Opens the add or the update prompt, confirms it with `text`, then settles so the save and
    // reload complete.
    void answer(bool add, const std::string& text) {
        if (add) {
            screen->addPresetButtonPushed();
        } else {
            screen->savePresetButtonPushed();
        }
        screen->answerPrompt(true, text);
        settle();
    }
};

// Every shipped entry is converted with default sounds and must have one tick per beat, a tempo
// from 20 to 320, and tick kinds from 0 to 3.
TEST(MetronomeResourcePresets, TheShippedListStartsWithFourFourAndFitsItsBars) {
    TheoryResources theory(testing::resourcesFolder());
    const Value* list = theory.propertyList("MetronomePresets");
    ASSERT_TRUE(list && list->dict());
    std::vector<std::string> names;
    for (const auto& [name, entry] : *list->dict()) {
        names.push_back(name);
        // The four defaults fill the reference and tick sound slots when an entry omits them.
        const StoredPreset p = presetFromResource(name, entry, {"Kick", "HiHat", "WoodBlock", ""});
        EXPECT_EQ(p.tickTypeArray.size(), static_cast<std::size_t>(p.beatsPerBar)) << name;
        EXPECT_GE(p.bpm, 20) << name;
        EXPECT_LE(p.bpm, 320) << name;
        for (int k : p.tickTypeArray) EXPECT_TRUE(k >= 0 && k <= 3) << name;
    }
    EXPECT_EQ(names, kResourceOrder);
}

// A zero bpm falls back to 120, absent beats and note value fall back to 4 and 4, and absent ticks
// stay empty. The missing reference sound takes the first default. "Snare.mp3" loses its
// extension, and the empty tick2 name takes the third default.
TEST(MetronomeResourcePresets, MissingKeysAndZerosTakeTheDefaults) {
    Value::Dict entry{
        {"bpm", Value(0)}, {"tick1SoundName", Value("Snare.mp3")}, {"tick2SoundName", Value("")}};
    const StoredPreset p =
        presetFromResource("Odd", Value(entry), {"Bongo", "HiHat", "WoodBlock", ""});
    EXPECT_EQ(p.name, "Odd");
    EXPECT_EQ(p.bpm, 120);
    EXPECT_EQ(p.beatsPerBar, 4);
    EXPECT_EQ(p.noteDuration, 4);
    EXPECT_TRUE(p.tickTypeArray.empty());
    EXPECT_EQ(p.refSoundName, "Bongo");
    EXPECT_EQ(p.tick1SoundName, "Snare");
    EXPECT_EQ(p.tick2SoundName, "WoodBlock");
}

// The fresh store is filled with exactly the shipped presets, and "4/4" is then loaded with an
// accent followed by three plain ticks.
TEST_F(MetronomeScreenTest, AFreshStoreReceivesTheResourcePresetsAndFourFourIsLoaded) {
    // Resource order until the store has been read back, then the table's own order.
    const auto& names = screen->presetNameArray();
    EXPECT_EQ(names.front(), "12/8");
    EXPECT_EQ(names.size(), kResourceOrder.size());
    EXPECT_EQ(storedNames().size(), kResourceOrder.size());
    ASSERT_TRUE(screen->currentManagedPreset());
    EXPECT_EQ(screen->currentManagedPreset()->name, "4/4");
    EXPECT_EQ(screen->selectedRow(), rowOf("4/4"));
    EXPECT_EQ(engine.tickTypeArray(), (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(screen->tickView().lights().size(), 4u);
    EXPECT_EQ(screen->tempoText(), "120");
    EXPECT_FALSE(screen->tempoName().empty());
    EXPECT_EQ(screen->timeSignatureTitle(), "TIME SIGNATURE & PRESETS");
    EXPECT_EQ(screen->controlsTitle(), "PLAYBACK CONTROLS");
}

// No clock advance runs here, so the queued read-back never happens and the list keeps the
// resource order.
TEST_F(MetronomeScreenTest, BeforeTheFirstReadBackTheResourceOrderShows) {
    testing::TempDir other;
    TestPlatform fresh{Paths{testing::resourcesFolder(), other / "c", other / "d", other / "x"}};
    DovededSharedData freshHub(fresh);
    freshHub.metronomeModel().setClickOutput(clicks);
    MetronomeViewController s(freshHub);
    s.viewWillAppear();
    EXPECT_EQ(s.presetNameArray(), kResourceOrder);
}

// Loading 6/8 sets 90 bpm, six eighths and an accent on beat 4. The note slider holds log2 of the
// note value, so 8 gives 3.0, and the last preset is remembered in settings.
TEST_F(MetronomeScreenTest, LoadingAPresetSetsTheEngineTheSoundsAndTheLastPreset) {
    screen->loadPreset(rowOf("6/8"));
    settle();
    EXPECT_EQ(engine.bpm(), 90);
    EXPECT_EQ(screen->tempo(), 90);
    EXPECT_EQ(engine.beatsPerBar(), 6);
    EXPECT_EQ(engine.noteDuration(), 8);
    EXPECT_EQ(engine.tickTypeArray(), (std::vector<int>{0, 1, 1, 2, 1, 1}));
    EXPECT_EQ(screen->beatsLabel(), "6");
    EXPECT_EQ(screen->noteLabel(), "8");
    EXPECT_DOUBLE_EQ(screen->noteSliderValue(), 3.0);
    EXPECT_DOUBLE_EQ(screen->beatsSliderValue(), 6.0);
    EXPECT_EQ(screen->tickView().lights().size(), 6u);
    EXPECT_EQ(hub.settings().lastMetronome(), "6/8");

    // This preset carries its own sounds and a sixteenth-note grid.
    screen->loadPresetName("Son Clave 3-2");
    settle();
    EXPECT_EQ(hub.metronomeSoundNames()[0], "WoodBlock");
    EXPECT_EQ(hub.metronomeSoundNames()[2], "Kick");
    EXPECT_EQ(engine.noteDuration(), 16);

    // An unknown name leaves the current preset unchanged.
    screen->loadPresetName("No such preset");
    settle();
    EXPECT_EQ(screen->currentManagedPreset()->name, "Son Clave 3-2");
}

// The preset is saved straight into the store, so readPresetData is needed before the screen can
// find it. On load, bpm 999 clamps to 320 and note value 3 falls back to 4. The two stored ticks
// come out as the six-beat default pattern with the in-range 2 kept first.
TEST_F(MetronomeScreenTest, AStoredPresetWithAShortOrOddBarIsBroughtToItsBeats) {
    StoredPreset odd;
    odd.name = "Odd";
    odd.bpm = 999;
    odd.beatsPerBar = 6;
    odd.noteDuration = 3;
    odd.tickTypeArray = {2, 7};
    ASSERT_TRUE(hub.managedObjectContext().savePreset(odd));
    screen->readPresetData();
    settle();
    screen->loadPresetName("Odd");
    settle();
    EXPECT_EQ(engine.tickTypeArray(), (std::vector<int>{2, 1, 1, 0, 1, 1}));
    EXPECT_EQ(screen->tempo(), 320);
    EXPECT_EQ(engine.noteDuration(), 4);
    // Empty stored sound names keep the sounds in use.
    EXPECT_EQ(hub.metronomeSoundNames()[0], "Kick");
}

// Slider value 3 stores as note value 8. Tapping light 1 turns tick kind 1 into 2, and sound slot
// 1 is changed in place before saving.
TEST_F(MetronomeScreenTest, PresetsRoundTripThroughTheStore) {
    screen->setBPM(97);
    screen->changeBeatsPerBar(5);
    screen->changeNoteDuration(3);
    screen->tapLight(1);  // tick 1 → tick 2
    hub.metronomeSoundNames()[1] = "Snare";
    answer(true, "Practice");
    EXPECT_EQ(screen->currentManagedPreset()->name, "Practice");
    EXPECT_EQ(screen->selectedRow(), rowOf("Practice"));

    // Another run of the program on the same folder.
    TestPlatform later{
        Paths{testing::resourcesFolder(), dir / "config", dir / "data", dir / "docs"}};
    // A second hub on the same folders reads back only what was written to disk.
    DovededSharedData laterHub(later);
    StoredPreset found;
    for (const auto& p : laterHub.managedObjectContext().fetchPresets())
        if (p.name == "Practice") found = p;
    EXPECT_EQ(found.bpm, 97);
    EXPECT_EQ(found.beatsPerBar, 5);
    EXPECT_EQ(found.noteDuration, 8);
    EXPECT_EQ(found.tickTypeArray, (std::vector<int>{0, 2, 1, 1, 1}));
    EXPECT_EQ(found.refSoundName, "Kick");
    EXPECT_EQ(found.tick1SoundName, "Snare");
    EXPECT_EQ(found.tick2SoundName, "WoodBlock");

    laterHub.metronomeModel().setClickOutput(clicks);
    MetronomeViewController laterScreen(laterHub);
    laterScreen.viewWillAppear();
    // Each advance lets the later screen's queued read-back and load run before the checks.
    later.advance(0.001);
    laterScreen.loadPresetName("Practice");
    later.advance(0.001);
    EXPECT_EQ(laterHub.metronomeModel().bpm(), 97);
    EXPECT_EQ(laterHub.metronomeModel().tickTypeArray(), (std::vector<int>{0, 2, 1, 1, 1}));
    EXPECT_EQ(laterHub.metronomeSoundNames()[1], "Snare");
}

// The add prompt offers the current preset's name, and cancelling closes it without saving
// anything. A taken name gets the smallest free number appended after its last character, so
// repeated "N" gives N, N1 and N2, and "4/4" gives "4/41".
TEST_F(MetronomeScreenTest, AddingUnderATakenNameNumbersTheTypedName) {
    screen->addPresetButtonPushed();
    ASSERT_TRUE(screen->prompt());
    EXPECT_EQ(screen->prompt()->title, "Add New Preset");
    EXPECT_EQ(screen->prompt()->message, "Enter new name below if required or hit Ok.");
    EXPECT_EQ(screen->prompt()->text, "4/4");
    screen->answerPrompt(false, "ignored");
    EXPECT_FALSE(screen->prompt());
    const auto before = storedNames().size();

    for (int i = 0; i < 3; ++i) answer(true, "N");
    answer(true, "4/4");
    const auto names = storedNames();
    EXPECT_EQ(names.size(), before + 4);
    for (const char* n : {"N", "N1", "N2", "4/41"})
        EXPECT_NE(std::find(names.begin(), names.end(), n), names.end()) << n;
    EXPECT_EQ(screen->currentManagedPreset()->name, "4/41");
}

// Updating under a new name replaces the old entry and keeps the new tempo. Renaming onto "3/4"
// yields "3/41", while the shipped 3/4 keeps its 100 bpm.
TEST_F(MetronomeScreenTest, UpdatingRenamesAndRefillsTheCurrentPreset) {
    answer(true, "Mine");
    screen->setBPM(150);
    screen->savePresetButtonPushed();
    EXPECT_EQ(screen->prompt()->title, "Update Current Preset");
    EXPECT_EQ(screen->prompt()->text, "Mine");
    screen->answerPrompt(true, "Fast");
    settle();
    auto names = storedNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "Mine"), 0);
    ASSERT_TRUE(screen->preset("Fast"));
    EXPECT_EQ(screen->preset("Fast")->bpm, 150);
    EXPECT_EQ(screen->currentManagedPreset()->name, "Fast");

    // Renaming onto another preset's name would hide one of them: it gets a number instead.
    answer(false, "3/4");
    names = storedNames();
    EXPECT_EQ(std::count(names.begin(), names.end(), "3/4"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "3/41"), 1);
    EXPECT_EQ(screen->preset("3/4")->bpm, 100);
}

// rowOf runs again for "Mine" after the first deletion, since that deletion can shift rows. The
// store ends one entry short: "3/4" is back and "Mine" is gone.
TEST_F(MetronomeScreenTest, ADeletedResourcePresetReturnsAndAUserPresetDoesNot) {
    answer(true, "Mine");
    const auto before = storedNames();
    screen->deletePresetRow(rowOf("3/4"));
    screen->deletePresetRow(rowOf("Mine"));
    settle();
    const auto after = storedNames();
    EXPECT_EQ(after.size(), before.size() - 1);
    EXPECT_NE(std::find(after.begin(), after.end(), "3/4"), after.end());
    EXPECT_EQ(std::find(after.begin(), after.end(), "Mine"), after.end());
    EXPECT_GE(rowOf("3/4"), 0);
    EXPECT_EQ(rowOf("Mine"), -1);
}

// The tempo is held between 20 and 320. A change that clamps to the current value leaves the beat
// count alone, while a real change resets it to 0. setBPM(5) lands on 20, and reset gives 120.
TEST_F(MetronomeScreenTest, TheTempoStaysWithinItsLimits) {
    screen->setBPM(320);
    engine.start();
    platform.advance(0.6);
    const auto counted = engine.beatCount();
    ASSERT_GT(counted, 0u);
    screen->increaseBPM();
    EXPECT_EQ(screen->tempo(), 320);
    EXPECT_EQ(engine.beatCount(), counted);  // a clamped change does nothing at all
    screen->decreaseBPM();
    EXPECT_EQ(screen->tempo(), 319);
    EXPECT_EQ(engine.bpm(), 319);
    EXPECT_EQ(engine.beatCount(), 0u);
    screen->setBPM(20);
    screen->decreaseBPM();
    EXPECT_EQ(engine.bpm(), 20);
    screen->setBPM(5);
    EXPECT_EQ(screen->tempo(), 20);
    screen->resetBPM();
    EXPECT_EQ(engine.bpm(), 120);
}

// A held button steps once every 0.1 s during the first two seconds: 1.05 s gives 10 steps (110),
// and 1.95 s gives 19 steps (119).
TEST_F(MetronomeScreenTest, HoldingATempoButtonRepeatsFasterAfterTwoSeconds) {
    screen->setBPM(100);
    screen->playButtonPushed();
    screen->longPressPlus(GestureState::Began);
    EXPECT_TRUE(screen->plusHighlighted());
    EXPECT_TRUE(screen->stopHighlighted());
    platform.advance(1.05);
    EXPECT_EQ(screen->tempo(), 110);  // every 0.1 s
    platform.advance(0.9);
    EXPECT_EQ(screen->tempo(), 119);
    platform.advance(1.0);
    // Every 0.05 s from 2 s on: 19 or 20 more, as the step at 2 s falls.
    EXPECT_GE(screen->tempo(), 137);
    EXPECT_LE(screen->tempo(), 140);
    EXPECT_DOUBLE_EQ(screen->repeatInterval(), 0.05);

    // Releasing ends the repeat, restores the 0.1 s interval, clears both highlights and shows the
    // first light again.
    screen->longPressPlus(GestureState::Ended);
    EXPECT_FALSE(screen->plusHighlighted());
    EXPECT_FALSE(screen->stopHighlighted());
    EXPECT_DOUBLE_EQ(screen->repeatInterval(), 0.1);
    EXPECT_EQ(screen->tickView().litIndex(), 0);
    const int held = screen->tempo();
    platform.advance(1.0);
    EXPECT_EQ(screen->tempo(), held);

    // Cancelling ends a hold just as releasing does. At 0.1 s a step, 0.35 s of holding takes the
    // tempo down by 3.
    screen->longPressMinus(GestureState::Began);
    platform.advance(0.35);
    screen->longPressMinus(GestureState::Cancelled);
    EXPECT_EQ(screen->tempo(), held - 3);
    EXPECT_EQ(engine.bpm(), held - 3);
}

TEST_F(MetronomeScreenTest, TheTimeSignatureSlidersSnap) {
    screen->changeBeatsPerBar(5.5);  // half rounds up
    EXPECT_EQ(engine.beatsPerBar(), 6);
    EXPECT_EQ(engine.tickTypeArray(), (std::vector<int>{0, 1, 1, 0, 1, 1}));
    EXPECT_EQ(screen->beatsLabel(), "6");
    EXPECT_EQ(screen->tickView().lights().size(), 6u);
    screen->changeBeatsPerBar(11.6);
    EXPECT_EQ(engine.tickTypeArray(), (std::vector<int>{0, 1, 1, 0, 1, 1, 0, 1, 1, 0, 1, 1}));
    screen->changeBeatsPerBar(40);
    EXPECT_EQ(engine.beatsPerBar(), MetronomeViewController::kMaxBeatsPerBar);

    screen->playButtonPushed();
    platform.advance(0.5);
    ASSERT_NE(engine.metronomeStartTime(), 0.0);
    screen->changeNoteDuration(2.6);
    EXPECT_EQ(engine.noteDuration(), 8);
    EXPECT_EQ(screen->noteLabel(), "8");
    EXPECT_EQ(engine.metronomeStartTime(), 0.0);  // the grid starts again
    screen->changeNoteDuration(2.4);
    EXPECT_EQ(engine.noteDuration(), 4);
    EXPECT_DOUBLE_EQ(screen->noteSliderValue(), 2.0);
}

// At 120 bpm, 1.99 s holds four swing starts, one every 0.5 s, alternating between x 445 and x 18
// even though eighths click twice as often. At 60 bpm each swing takes 1.0 s.
TEST_F(MetronomeScreenTest, TheSwingGoesBackAndForthAtTheQuarterNoteTempo) {
    screen->changeNoteDuration(3);  // eighths: clicks every 0.25 s, swings still every 0.5 s
    screen->playButtonPushed();
    std::vector<double> targets;
    screen->setChangeHandler([&](MetronomeViewController::Change c) {
        if (c == MetronomeViewController::Change::Swing && screen->swingLight().swinging)
            targets.push_back(screen->swingLight().x);
    });
    platform.advance(1.99);
    EXPECT_EQ(targets, (std::vector<double>{445, 18, 445, 18}));
    EXPECT_DOUBLE_EQ(screen->swingLight().duration, 0.5);
    screen->setBPM(60);
    platform.advance(1.0);
    EXPECT_DOUBLE_EQ(screen->swingLight().duration, 1.0);

    // Stopping parks the light at kLeft, unhighlights play and clears the beat text.
    screen->stop();
    EXPECT_DOUBLE_EQ(screen->swingLight().x, SwingLight::kLeft);
    EXPECT_FALSE(screen->swingLight().swinging);
    EXPECT_FALSE(screen->playHighlighted());
    EXPECT_EQ(screen->beatLabel(), "");
}

// The screen clears its beat text and lit light when the swing after the stop ends, even though
// the stop did not go through the screen.
TEST_F(MetronomeScreenTest, ASwingEndingAfterTheEngineStoppedClearsTheBeat) {
    screen->playButtonPushed();
    platform.advance(0.7);
    EXPECT_FALSE(screen->beatLabel().empty());
    EXPECT_TRUE(screen->tickView().litIndex());
    engine.setPlaying(false);  // stopped elsewhere, not through the screen
    platform.advance(0.6);
    EXPECT_EQ(engine.beatCount(), 0u);
    EXPECT_EQ(screen->beatLabel(), "");
    EXPECT_FALSE(screen->tickView().litIndex());
}

// A 460-wide view spreads four lights over 435, each at the centre of its quarter, so light 0 sits
// at 54.375. The on colour is the off colour at full alpha.
TEST_F(MetronomeScreenTest, TheBeatLightsFollowTheBeatsAndStepOnATap) {
    screen->setTickViewWidth(460);
    const auto& lights = screen->tickView().lights();
    ASSERT_EQ(lights.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(lights[i].x, (static_cast<double>(i) + 0.5) * (435.0 / 4)) << i;
        EXPECT_EQ(lights[i].itemNumber, static_cast<int>(i) + 1);
        EXPECT_EQ(lights[i].text(), std::to_string(i + 1));
        EXPECT_FALSE(lights[i].lit);
    }
    EXPECT_FLOAT_EQ(lights[0].offColour().alpha, 0.3f);
    EXPECT_EQ(lights[0].onColour(),
              (LightColour{lights[0].offColour().red, lights[0].offColour().green,
                           lights[0].offColour().blue, 1.0f}));

    screen->playButtonPushed();
    // At 120 bpm, 0.6 s covers beats at 0 s and 0.5 s, so the second light is lit and "2" is
    // shown.
    platform.advance(0.6);  // beats 0 and 1
    EXPECT_EQ(screen->tickView().litIndex(), 1);
    EXPECT_EQ(screen->beatLabel(), "2");
    EXPECT_FALSE(screen->tickView().lights()[0].lit);

    // Tapping light 3 (tick 1) steps it to 2, 3 (silent, no sound), then back to 0.
    clicks->playedNow.clear();
    // Each tap advances the tick kind by one, wrapping from 3 to 0. Kinds 2 and 0 sound their slot
    // (WoodBlock, then Kick), and silent kind 3 plays nothing.
    for (int expected : {2, 3, 0}) {
        screen->tapLight(2);
        EXPECT_EQ(screen->tickView().lights()[2].status, expected);
        EXPECT_EQ(engine.tickTypeArray()[2], expected);
    }
    EXPECT_EQ(clicks->playedNow, (std::vector<std::string>{"WoodBlock", "Kick"}));

    // While minimised the engine keeps running, but the screen no longer moves its lights.
    engine.setMinimised(true);
    const auto lit = screen->tickView().litIndex();
    platform.advance(0.5);
    EXPECT_EQ(screen->tickView().litIndex(), lit);  // a minimised screen leaves its lights
}

// Minimising and leaving leave the engine playing. By the time the screen is destroyed, the owner
// has been told once to close and once to minimise, and at 120 bpm two more seconds bring at least
// four further clicks.
TEST_F(MetronomeScreenTest, MinimisingKeepsTheClicksGoingAndClosingStopsThem) {
    screen->playButtonPushed();
    EXPECT_TRUE(screen->playHighlighted());
    screen->playButtonPushed();  // already playing: nothing
    platform.advance(0.3);
    screen->minimiseButtonPushed();
    screen->viewWillDisappear();
    screen.reset();
    EXPECT_EQ(owner.closed, 1);
    EXPECT_EQ(owner.minimised, 1);
    const auto before = clicks->heardUntil(now()).size();
    platform.advance(2.0);
    EXPECT_GE(clicks->heardUntil(now()).size(), before + 4);
    EXPECT_TRUE(engine.playing());

    // A new screen picks up the running engine, and its close button stops it.
    screen = std::make_unique<MetronomeViewController>(hub, &owner);
    screen->viewWillAppear();
    settle();
    EXPECT_TRUE(screen->playHighlighted());
    EXPECT_FALSE(engine.minimised());
    screen->closeButtonPushed();
    EXPECT_FALSE(engine.playing());
    EXPECT_EQ(owner.closed, 2);
    // Looking one second ahead also counts clicks already scheduled, so an unchanged count means
    // nothing stayed queued after the close.
    const auto stopped = clicks->heardUntil(now() + 1).size();
    platform.advance(2.0);
    EXPECT_EQ(clicks->heardUntil(now() + 1).size(), stopped);
}

// The enter-background notification alone stops the engine and clears the play highlight.
TEST_F(MetronomeScreenTest, GoingToTheBackgroundStops) {
    screen->playButtonPushed();
    platform.advance(0.3);
    platform.notifications().post(kNotifyEnterBackground);
    EXPECT_FALSE(engine.playing());
    EXPECT_FALSE(screen->playHighlighted());
}

// The volume is global to SoundPlayer, so it is restored at the end for later tests. Values above
// 1 are held at 1.
TEST_F(MetronomeScreenTest, TheVolumeSliderSetsTheClickVolume) {
    const float saved = SoundPlayer::volume();
    screen->volumeSliderChanged(0.8f);
    EXPECT_FLOAT_EQ(SoundPlayer::volume(), 0.8f);
    EXPECT_FLOAT_EQ(screen->volumeSliderValue(), 0.8f);
    screen->volumeSliderChanged(7.0f);
    EXPECT_FLOAT_EQ(screen->volumeSliderValue(), 1.0f);
    SoundPlayer::setVolume(saved);
}

// Unreadable store contents lead to a recovery notice and a store refilled with every shipped
// preset, with "4/4" loaded.
TEST(MetronomeScreenStore, ADamagedStoreIsMovedAsideAndStillGetsThePresets) {
    testing::TempDir dir;
    testing::writeFile(dir / "data" / RecordStore::kFileName, "this is not a database at all");
    TestPlatform platform{
        Paths{testing::resourcesFolder(), dir / "config", dir / "data", dir / "x"}};
    DovededSharedData hub(platform);
    hub.metronomeModel().setClickOutput(
        std::make_shared<testing::RecordingClicks>(platform.clock()));
    MetronomeViewController screen(hub);
    screen.viewWillAppear();
    platform.advance(0.001);
    EXPECT_TRUE(hub.managedObjectContext().recoveryNotice());
    EXPECT_EQ(hub.managedObjectContext().fetchPresets().size(), kResourceOrder.size());
    EXPECT_EQ(screen.currentManagedPreset()->name, "4/4");
}

// With the data path taken by a file, saves fail, but the list still holds every shipped preset
// and loading one still reaches the engine.
TEST(MetronomeScreenStore, AStoreThatRefusesSavesKeepsThePresetsInMemory) {
    testing::TempDir dir;
    // The data folder is a file: nothing can be stored.
    testing::writeFile(dir / "data", "in the way");
    TestPlatform platform{
        Paths{testing::resourcesFolder(), dir / "config", dir / "data", dir / "x"}};
    DovededSharedData hub(platform);
    hub.metronomeModel().setClickOutput(
        std::make_shared<testing::RecordingClicks>(platform.clock()));
    testing::LogCapture log;
    MetronomeViewController screen(hub);
    screen.viewWillAppear();
    platform.advance(0.5);
    EXPECT_EQ(screen.presetNameArray().size(), kResourceOrder.size());
    screen.loadPresetName("7/8");
    platform.advance(0.001);
    EXPECT_EQ(hub.metronomeModel().beatsPerBar(), 7);
    int errors = 0;
    // Only one write error may be logged over the whole half second and the load.
    for (const auto& line : log.lines())
        errors += line.find("Error writing Data") != std::string::npos;
    EXPECT_EQ(errors, 1);  // one failed save, not a loop of them
}

}  // namespace
}  // namespace doveded
