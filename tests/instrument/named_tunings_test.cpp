/*
 * Checks the built-in named tunings against a hand-written table of open notes and against the
 * instrument model itself. Each row is looked up by instrument and tuning name in builtInTunings
 * and compared by note names and numbers. Its offsets are then written into the world's model, and
 * the model's sounding notes are read back. The other tests cross-check tuningTable against the
 * catalogue, and check tuningFromOffsets for padding and spelling. They also check low-G mode,
 * which must be set on the world's settings before the tunings are built.
 */
#include "instrument/named_tunings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "instrument_fixture.h"

namespace doveded {
namespace {

using testing::InstrumentWorld;

// One row of the expectation table. names and notes run in string order with one entry per string,
// on the numbering the table itself shows, where E2 is 40 and E4 is 64.
struct Expected {
    const char* instrument;
    const char* tuning;
    std::vector<std::string> names;
    std::vector<int> notes;
};

// Every named tuning's open strings, checked note by note (string index 0 first, as the
// catalogue lists them: a ukulele's G string, a five-string banjo's short string).
const Expected kTunings[] = {
    {"Electric Guitar", "Standard", {"E2", "A2", "D3", "G3", "B3", "E4"}, {40, 45, 50, 55, 59, 64}},
    {"Electric Guitar", "Drop D", {"D2", "A2", "D3", "G3", "B3", "E4"}, {38, 45, 50, 55, 59, 64}},
    {"Electric Guitar",
     "Double Drop D",
     {"D2", "A2", "D3", "G3", "B3", "D4"},
     {38, 45, 50, 55, 59, 62}},
    {"Electric Guitar", "DADGAD", {"D2", "A2", "D3", "G3", "A3", "D4"}, {38, 45, 50, 55, 57, 62}},
    {"Electric Guitar", "Open D", {"D2", "A2", "D3", "F♯3", "A3", "D4"}, {38, 45, 50, 54, 57, 62}},
    {"Electric Guitar", "Open G", {"D2", "G2", "D3", "G3", "B3", "D4"}, {38, 43, 50, 55, 59, 62}},
    {"Electric Guitar", "Open E", {"E2", "B2", "E3", "G♯3", "B3", "E4"}, {40, 47, 52, 56, 59, 64}},
    {"Electric Guitar", "Open C", {"C2", "G2", "C3", "G3", "C4", "E4"}, {36, 43, 48, 55, 60, 64}},
    {"Electric Guitar", "Drop C", {"C2", "G2", "C3", "F3", "A3", "D4"}, {36, 43, 48, 53, 57, 62}},
    {"Electric Guitar",
     "Half Step Down",
     {"E♭2", "A♭2", "D♭3", "G♭3", "B♭3", "E♭4"},
     {39, 44, 49, 54, 58, 63}},
    {"Electric Guitar",
     "Whole Step Down",
     {"D2", "G2", "C3", "F3", "A3", "D4"},
     {38, 43, 48, 53, 57, 62}},
    {"Classical Guitar", "DADGAD", {"D2", "A2", "D3", "G3", "A3", "D4"}, {38, 45, 50, 55, 57, 62}},
    {"7-String Guitar",
     "Drop A",
     {"A1", "E2", "A2", "D3", "G3", "B3", "E4"},
     {33, 40, 45, 50, 55, 59, 64}},
    {"7-String Classical Guitar",
     "Low B",
     {"B1", "E2", "A2", "D3", "G3", "B3", "E4"},
     {35, 40, 45, 50, 55, 59, 64}},
    {"8-String Guitar",
     "Drop E",
     {"E1", "B1", "E2", "A2", "D3", "G3", "B3", "E4"},
     {28, 35, 40, 45, 50, 55, 59, 64}},
    {"Bass Guitar", "Standard", {"E1", "A1", "D2", "G2"}, {28, 33, 38, 43}},
    {"Bass Guitar", "Drop D", {"D1", "A1", "D2", "G2"}, {26, 33, 38, 43}},
    {"Bass Guitar", "Drop C", {"C1", "G1", "C2", "F2"}, {24, 31, 36, 41}},
    {"Bass Guitar", "BEAD", {"B0", "E1", "A1", "D2"}, {23, 28, 33, 38}},
    {"Bass Guitar", "Half Step Down", {"E♭1", "A♭1", "D♭2", "G♭2"}, {27, 32, 37, 42}},
    {"Bass Guitar", "Whole Step Down", {"D1", "G1", "C2", "F2"}, {26, 31, 36, 41}},
    {"5-String Bass", "Drop A", {"A0", "E1", "A1", "D2", "G2"}, {21, 28, 33, 38, 43}},
    {"5-String Bass", "High C", {"E1", "A1", "D2", "G2", "C3"}, {28, 33, 38, 43, 48}},
    {"6-String Bass", "Drop A", {"A0", "E1", "A1", "D2", "G2", "C3"}, {21, 28, 33, 38, 43, 48}},
    {"Ukulele", "Standard", {"G4", "C4", "E4", "A4"}, {67, 60, 64, 69}},
    {"Ukulele", "D Tuning", {"A4", "D4", "F♯4", "B4"}, {69, 62, 66, 71}},
    {"Ukulele", "Half Step Down", {"G♭4", "B3", "E♭4", "A♭4"}, {66, 59, 63, 68}},
    {"Baritone Ukulele", "Open G", {"D3", "G3", "B3", "D4"}, {50, 55, 59, 62}},
    {"Banjo", "Open G", {"G4", "D3", "G3", "B3", "D4"}, {67, 50, 55, 59, 62}},
    {"Banjo", "Double C", {"G4", "C3", "G3", "C4", "D4"}, {67, 48, 55, 60, 62}},
    {"Banjo", "C Tuning", {"G4", "C3", "G3", "B3", "D4"}, {67, 48, 55, 59, 62}},
    {"Banjo", "Open D", {"F♯4", "D3", "F♯3", "A3", "D4"}, {66, 50, 54, 57, 62}},
    {"Banjo", "G Modal (Sawmill)", {"G4", "D3", "G3", "C4", "D4"}, {67, 50, 55, 60, 62}},
    {"Tenor Banjo", "Irish", {"G2", "D3", "A3", "E4"}, {43, 50, 57, 64}},
    {"Tenor Banjo", "Chicago", {"D3", "G3", "B3", "E4"}, {50, 55, 59, 64}},
    {"Mandolin", "Standard", {"G3", "D4", "A4", "E5"}, {55, 62, 69, 76}},
    {"Mandolin", "Cross A (AEAE)", {"A3", "E4", "A4", "E5"}, {57, 64, 69, 76}},
    {"Mandolin", "Cross G (GDGD)", {"G3", "D4", "G4", "D5"}, {55, 62, 67, 74}},
    {"Mandolin", "ADAE", {"A3", "D4", "A4", "E5"}, {57, 62, 69, 76}},
    {"Mandolin", "GDAD", {"G3", "D4", "A4", "D5"}, {55, 62, 69, 74}},
    {"Mandola", "CGCG", {"C3", "G3", "C4", "G4"}, {48, 55, 60, 67}},
    {"Octave Mandolin", "GDAD", {"G2", "D3", "A3", "D4"}, {43, 50, 57, 62}},
    {"Irish Bouzouki", "ADAD", {"A2", "D3", "A3", "D4"}, {45, 50, 57, 62}},
    {"Cavaquinho", "DGBE", {"D4", "G4", "B4", "E5"}, {62, 67, 71, 76}},
};

// Checks each row two ways: against the stored names and notes, and by driving the model with the
// tuning's offsets. A row can agree with the stored tuning but not with the model's string
// reference notes, and it still fails.
TEST(NamedTunings, EachTuningSoundsItsOpenNotes) {
    InstrumentWorld world;
    for (const auto& e : kTunings) {
        const auto tunings = builtInTunings(world.catalogue, e.instrument);
        const auto it = std::find_if(tunings.begin(), tunings.end(),
                                     [&](const NamedTuning& t) { return t.name == e.tuning; });
        // The ASSERT ends the test before a missing tuning's end iterator could be dereferenced
        // below.
        ASSERT_NE(it, tunings.end()) << e.instrument << " has no " << e.tuning;
        EXPECT_EQ(it->names, e.names) << e.instrument << ", " << e.tuning;
        EXPECT_EQ(it->notes, e.notes) << e.instrument << ", " << e.tuning;
        EXPECT_FALSE(it->user);

        // Applied as the tuner's offsets, the model sounds the same open notes.
        auto& model = world.model(e.instrument);
        // Every string gets its offset. A refused offset (false) stops the test here, so a
        // half-applied tuning is never compared.
        for (int i = 0; i < model.numberOfStrings(); ++i)
            ASSERT_TRUE(model.setStringNoteModifierForString(i, it->offsets[std::size_t(i)]));
        std::vector<int> sounding;
        for (int i = 0; i < model.numberOfStrings(); ++i) {
            // A banjo's short string sounds at its nut, five frets up its full length.
            const int nut = (i == 0 && model.isABanjo5String()) ? 5 : 0;
            // For the banjo Open G row, string 0 must read 62 here so that 62 + 5 matches the
            // expected 67.
            sounding.push_back(model.actualStringReferenceNote(i) + nut);
        }
        EXPECT_EQ(sounding, e.notes) << e.instrument << ", " << e.tuning;
        // Puts every modifier back to 0 so the model is at its record pitch before the next row
        // uses it. The return value is not checked here.
        for (int i = 0; i < model.numberOfStrings(); ++i)
            model.setStringNoteModifierForString(i, 0);
    }
}

// Checks the table the tunings are built from. Every instrument a row names must be in the
// catalogue, and each instrument's built list may add tunings but never lose a row.
TEST(NamedTunings, EveryTableRowFitsItsInstrumentsAndTheRecordTuningComesFirst) {
    InstrumentWorld world;
    std::map<std::string, std::size_t> rows;
    for (const auto& row : tuningTable())
        for (auto instrument : row.instruments) {
            ASSERT_TRUE(world.catalogue.contains(instrument)) << instrument;
            // Counts rows per instrument. rows[name] later inserts 0 for an instrument no row
            // names, so for it the size check only needs the non-empty list.
            ++rows[std::string(instrument)];
        }
    for (const auto& name : world.catalogue.instrumentNames()) {
        const auto tunings = builtInTunings(world.catalogue, name);
        // The piano is the one catalogue instrument expected to have no tunings at all.
        if (name == "Piano") {
            EXPECT_TRUE(tunings.empty()) << "the piano has nothing to tune";
            continue;
        }
        ASSERT_FALSE(tunings.empty()) << name;
        // No row was left out for not fitting, and every instrument has its record's tuning.
        EXPECT_GE(tunings.size(), rows[name]) << name;
        // The first tuning must leave every string at its record pitch, that is, all offsets zero.
        EXPECT_TRUE(std::all_of(tunings.front().offsets.begin(), tunings.front().offsets.end(),
                                [](int o) { return o == 0; }))
            << name << " starts with " << tunings.front().name;
        for (const auto& t : tunings) {
            // Each tuning has exactly one offset per model string, each inside the model's range
            // [kMinOffset, kMaxOffset].
            EXPECT_EQ(static_cast<int>(t.offsets.size()), world.model(name).numberOfStrings());
            for (int o : t.offsets) {
                EXPECT_GE(o, InstrumentToolsModel::kMinOffset) << name << ", " << t.name;
                EXPECT_LE(o, InstrumentToolsModel::kMaxOffset) << name << ", " << t.name;
            }
        }
    }
    EXPECT_TRUE(builtInTunings(world.catalogue, "Theremin").empty());
}

// Traced from the standard guitar's 40, 45, 50. Offset -1 on 40 gives 39, spelled E♭2 as the table
// spells it, and +1 on 50 gives 51, E♭3. On the low string, +1 gives 41 (F2) and -5 gives 35 (B1).
TEST(NamedTunings, OffsetsNameTheirNotesInTheTableSpellingAndLowGFollows) {
    InstrumentWorld world;
    auto t = tuningFromOffsets(world.catalogue, "Electric Guitar", "Mine", {-1, 0, 1}, true);
    EXPECT_EQ(t.offsets, (std::vector<int>{-1, 0, 1, 0, 0, 0}));  // missing strings stay
    EXPECT_EQ(t.names, (std::vector<std::string>{"E♭2", "A2", "E♭3", "G3", "B3", "E4"}));
    t = tuningFromOffsets(world.catalogue, "Electric Guitar", "Mine", {1}, false);
    EXPECT_EQ(t.names.front(), "F2");
    EXPECT_EQ(
        tuningFromOffsets(world.catalogue, "Electric Guitar", "Mine", {-5}, false).names.front(),
        "B1");

    // In low-G mode the ukulele's named tunings keep their offsets; the G string sounds an
    // octave down.
    world.settings.setLowGMode(true);
    // Low-G mode changes only the names. D Tuning's G string reads G3 (55) here, and +2 gives 57,
    // A3, where the normal row above has A4.
    const auto tunings = builtInTunings(world.catalogue, "Ukulele");
    const auto d = std::find_if(tunings.begin(), tunings.end(),
                                [](const NamedTuning& x) { return x.name == "D Tuning"; });
    ASSERT_NE(d, tunings.end());
    EXPECT_EQ(d->offsets, (std::vector<int>{2, 2, 2, 2}));
    EXPECT_EQ(d->names, (std::vector<std::string>{"A3", "D4", "F♯4", "B4"}));
}

}  // namespace
}  // namespace doveded
