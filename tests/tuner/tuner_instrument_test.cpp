// The tuner's view of the instrument catalogue.
#include "tuner/tuner_instrument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tuner/tuner_catalogue.h"

namespace doveded {
namespace {

// The tuner takes each instrument's sounding open notes in its current tuning; a banjo's short
// string sounds at its own nut, five frets up.
TEST(TunerInstrumentTest, OpenNotesComeFromTheCatalogueInTheCurrentTuning) {
    testing::TunerCatalogue world;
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

}  // namespace
}  // namespace doveded
