// The tuner against the instrument catalogue and the note players' real sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "instrument/instrument_catalogue.h"
#include "instrument/instrument_context.h"
#include "platform/clock.h"
#include "platform/key_value_store.h"
#include "platform/main_queue.h"
#include "sound/sound_bank_player.h"
#include "sound/sound_font.h"
#include "store/settings.h"
#include "support/test_support.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"
#include "theory/theory_resources.h"
#include "tuner/offline_tuner.h"
#include "tuner/tuner_instrument.h"

namespace doveded {
namespace {

// The shipped instrument list over settings in memory.
struct Catalogue {
    InMemoryKeyValueStore store;
    Settings settings{&store};
    TheoryResources theory{testing::resourcesFolder()};
    KeyMemorySettings keySettings{"C", "Major"};
    KeyState keyState{keySettings};
    TheoryInstrumentContext context{theory, keyState, settings, [] { return 0; }};
    InstrumentCatalogue catalogue{settings, testing::resourcesFolder(), context};
};

// The tuner takes each instrument's sounding open notes in its current tuning; a banjo's short
// string sounds at its own nut, five frets up.
TEST(TunerInstrumentTest, OpenNotesComeFromTheCatalogueInTheCurrentTuning) {
    Catalogue world;
    struct Case {
        std::string name;
        std::vector<int> notes;
        std::string icon;
        int baseNote;
    };
    for (const Case& c :
         {Case{"Electric Guitar", {40, 45, 50, 55, 59, 64}, "electricGuitarIcon", 40},
          Case{"Bass Guitar", {28, 33, 38, 43}, "bassIcon", 28},
          Case{"Ukulele", {67, 60, 64, 69}, "ukuleleIcon", 48},
          Case{"Banjo", {67, 50, 55, 59, 62}, "banjoIcon", 50}}) {
        SCOPED_TRACE(c.name);
        const auto tuner = tunerInstrumentFor(world.catalogue, c.name);
        ASSERT_TRUE(tuner.has_value());
        EXPECT_EQ(tuner->name, c.name);
        EXPECT_EQ(tuner->openStringNotes, c.notes);
        EXPECT_EQ(tuner->icon, c.icon);
        EXPECT_EQ(tuner->baseNote(), c.baseNote);
    }
    const auto banjo = tunerInstrumentFor(world.catalogue, "Banjo");
    EXPECT_EQ(banjo->openStringNumberForMIDINote(67), 5);  // the short G string
    EXPECT_EQ(banjo->openStringNumberForMIDINote(62), 1);  // the first string's D

    // Drop D: the lowest string tuned down a tone.
    world.catalogue.getInstrumentModel("Electric Guitar")->setStringNoteModifierForString(0, -2);
    const auto dropD = tunerInstrumentFor(world.catalogue, "Electric Guitar");
    EXPECT_EQ(dropD->openStringNotes.front(), 38);
    EXPECT_EQ(dropD->openStringNumberForMIDINote(38), 6);
    EXPECT_EQ(dropD->openStringNumberForMIDINote(40), -1);

    EXPECT_FALSE(tunerInstrumentFor(world.catalogue, "Kazoo").has_value());
    EXPECT_EQ(tunerInstrumentFor(world.catalogue)->name, world.catalogue.currentInstrument());
}

// Every open string of a guitar, a bass, a ukulele and a banjo, played by the instrument's note
// player through FluidSynth, reads as its note, octave and string once the pluck has settled.
TEST(TunerSoundTest, OpenStringsPlayedByTheNotePlayersReadAsTheirNoteAndString) {
    Catalogue world;
    SoundEngineConfig config;
    config.output.live = false;
    config.resources = testing::resourcesFolder();
    SoundFontSearch search;
    search.resources = config.resources;
    const SoundFontLocation bank = locateSoundFont(search);
    ASSERT_TRUE(bank.file.has_value()) << bank.problem;  // the set-up installs one
    config.soundFont = bank.file;

    ManualClock clock;
    ManualMainQueue mainQueue(clock);
    for (const std::string name : {"Electric Guitar", "Bass Guitar", "Ukulele", "Banjo"}) {
        const auto instrument = tunerInstrumentFor(world.catalogue, name);
        ASSERT_TRUE(instrument.has_value());
        SoundBankPlayer player(config, world.settings, clock, mainQueue, nullptr);
        player.setInstrument(world.catalogue.effectiveSoundIdentifier(name));
        OfflineTunerOptions options;
        options.instrument = *instrument;
        const auto& notes = instrument->openStringNotes;
        for (std::size_t i = 0; i < notes.size(); ++i) {
            const int note = notes[i];
            SCOPED_TRACE(name + ", string " + std::to_string(notes.size() - i) + " (note " +
                         std::to_string(note) + ")");
            player.noteOn(note, 0.8f);
            const std::vector<float> sound = player.renderMono(44100 * 6 / 5);
            player.noteOff(note);
            player.renderMono(44100 / 2);  // let it die away before the next string

            float peak = 0.0f;
            for (float v : sound) peak = std::max(peak, std::abs(v));
            ASSERT_GT(peak, 0.0f);
            std::vector<std::int16_t> samples(sound.size());
            for (std::size_t k = 0; k < sound.size(); ++k)
                samples[k] = static_cast<std::int16_t>(std::lround(sound[k] / peak * 20000.0f));

            const auto readings = tuneSamples(samples, options);
            ASSERT_GE(readings.size(), 10u);
            // The attack of a pluck may read off for a moment: the median of five outvotes it
            // by the third reading.
            for (std::size_t k = 2; k < readings.size(); ++k) {
                const TunerReading& r = readings[k].reading;
                EXPECT_EQ(r.midiNote, note) << "at " << readings[k].time << " s: " << r.frequency;
                EXPECT_EQ(r.octave, note / 12 - 1);
                EXPECT_EQ(r.string, static_cast<int>(notes.size() - i));
                EXPECT_LE(std::abs(r.cents), 20) << r.frequency;
            }
        }
    }
}

}  // namespace
}  // namespace doveded
