/*
 * Tests the instrument catalogue, which reads an instrument list and a fretboard materials list
 * from property-list files and keeps per-instrument records in settings. The OwnCatalogue fixture
 * writes its own lists into a temporary folder, and each test writes them before opening a
 * catalogue over that folder. The tests cover several cases: fields left out or set to empty
 * values, booleans and numbers written in other forms, stored records taking precedence over the
 * resource list, and broken records or missing lists. A last test opens the shipped resources and
 * checks that every instrument can actually be played.
 */
#include <gtest/gtest.h>

#include "instrument_fixture.h"
#include "platform/property_list.h"

namespace doveded {
namespace {

// A resource folder holding only an instrument list and a materials list of our own.
struct OwnCatalogue : ::testing::Test {
    // The catalogue's resource folder; write puts each list here as "<name>.plist".
    testing::TempDir dir;
    InMemoryKeyValueStore store;
    // Settings are held in memory and shared by every catalogue the fixture opens, so a record
    // stored by one catalogue is seen by a later one over the same folder.
    Settings settings{&store};
    // Theory tables still come from the shipped resources; only the instrument and material lists
    // are the test's own.
    TheoryResources theory{testing::resourcesFolder()};
    KeyMemorySettings keySettings;
    KeyState keyState{keySettings};
    // Where InstrumentWorld passes a lambda returning its capo field, this context's lambda always
    // returns 0.
    TheoryInstrumentContext context{theory, keyState, settings, [] { return 0; }};

    // Serialises the dictionary to property-list XML at dir/<name>.plist; a test rewrites a list
    // by calling it again with the same name.
    void write(const char* name, Value::Dict root) {
        testing::writeFile(dir / (std::string(name) + ".plist"),
                           toPropertyListXml(Value(std::move(root))));
    }
    // Builds a list of integer values, the form StringNotes takes in every record written here.
    static Value notes(std::initializer_list<int> values) {
        Value::List l;
        for (int v : values) l.emplace_back(v);
        return Value(std::move(l));
    }
    // Each call builds a fresh catalogue over the same settings, folder and context.
    std::unique_ptr<InstrumentCatalogue> open() {
        return std::make_unique<InstrumentCatalogue>(settings, dir.path(), context);
    }
};

// The record gives StringNotes and sets FretsToDisplay to 0 and DottedFrets to an empty list, yet
// every getter reads a default: the 0 reads as 11, and the empty list reads as {3, 5, 7, 9} with
// 12 doubled.
TEST_F(OwnCatalogue, MissingFieldsReadTheirDefaults) {
    write("Instruments",
          {{"Sparse", Value(Value::Dict{{"StringNotes", notes({40, 45, 50, 55, 59, 64})},
                                        {"FretsToDisplay", Value(0)},
                                        {"DottedFrets", Value(Value::List{})}})}});
    // Walnut is written first, which is what the fallback for an unknown stored material returns
    // further down.
    write("FretboardMaterials",
          {{"Walnut", Value(Value::Dict{})}, {"Maple", Value(Value::Dict{})}});
    auto cat = open();
    EXPECT_EQ(cat->instrumentNumberOfStrings("Sparse"), 6);
    EXPECT_EQ(cat->instrumentSupportedFrets("Sparse"), 22);
    EXPECT_EQ(cat->instrumentFretsToDisplay("Sparse"), 11);
    EXPECT_EQ(cat->instrumentDottedFretsPositions("Sparse"), (std::set<int>{3, 5, 7, 9}));
    EXPECT_EQ(cat->instrumentDottedFretsDoublePositions("Sparse"), (std::set<int>{12}));
    EXPECT_EQ(cat->instrumentFretSpacing("Sparse"), 8);
    EXPECT_EQ(cat->instrumentFretElementHeight("Sparse"), 280);
    EXPECT_EQ(cat->instrumentIcon("Sparse"), "guitarIcon");
    EXPECT_EQ(cat->instrumentFretImageName("Sparse"), "FretSilver");
    EXPECT_EQ(cat->instrumentStringBaseName("Sparse"), "SteelString");
    // Visible defaults to false, which is why enabledInstruments comes back empty below.
    EXPECT_FALSE(cat->instrumentVisible("Sparse"));
    EXPECT_FALSE(cat->instrumentPianoSound("Sparse"));
    EXPECT_EQ(cat->instrumentReverb("Sparse"), 0.0);
    // With no SoundIdentifier field, the instrument's own name is used.
    EXPECT_EQ(cat->instrumentSoundIdentifier("Sparse"), "Sparse");
    EXPECT_EQ(cat->instrumentFretboardMaterial("Sparse"), "Maple");  // the slot's material
    EXPECT_EQ(cat->instrumentFretElementWidth("Sparse"), 97);
    EXPECT_TRUE(cat->enabledInstruments().empty());
    // Unknown instruments and materials read the defaults too, with no notes.
    EXPECT_TRUE(cat->instrumentStringNotes("Lute").empty());
    // An instrument absent from the list still reports 6 strings, while its note list stays empty.
    EXPECT_EQ(cat->instrumentNumberOfStrings("Lute"), 6);
    // A material absent from the list reads the material defaults: 5 fret pieces, tone "DARK",
    // icon "MapleIcon".
    EXPECT_EQ(cat->fretboardMaterialFretPieces("Teak"), 5);
    EXPECT_EQ(cat->fretboardMaterialTone("Teak"), "DARK");
    EXPECT_EQ(cat->fretboardMaterialIcon("Teak"), "MapleIcon");
    // A stored material name the list lacks gives the list's first.
    settings.setFretboardMaterial("Teak");
    // Teak is not in the materials list, so the first one written, Walnut, is returned in its
    // place.
    EXPECT_EQ(cat->currentFretboardMaterial(), "Walnut");
}

// Visible is given as "YES", "no" and true, and PianoSound as 1; each is read as a boolean.
TEST_F(OwnCatalogue, FlexibleBooleansAndSoundSharing) {
    write("Instruments",
          {{"A", Value(Value::Dict{{"StringNotes", notes({40})},
                                   {"Visible", Value("YES")},
                                   {"PianoSound", Value(1)}})},
           {"B", Value(Value::Dict{{"StringNotes", notes({40})},
                                   {"Visible", Value("no")},
                                   {"SoundIdentifier", Value("Electric")}})},
           {"C", Value(Value::Dict{{"StringNotes", notes({40})}, {"Visible", Value(true)}})}});
    auto cat = open();
    EXPECT_TRUE(cat->instrumentVisible("A"));
    EXPECT_FALSE(cat->instrumentVisible("B"));
    // PianoSound makes the effective sound "Piano" even though A has no SoundIdentifier; B has no
    // piano flag and uses its own "Electric".
    EXPECT_EQ(cat->effectiveSoundIdentifier("A"), "Piano");
    EXPECT_EQ(cat->effectiveSoundIdentifier("B"), "Electric");
    // B, the one invisible instrument, is left out of the sorted list, leaving A and C.
    EXPECT_EQ(cat->sortedInstrumentList(), (std::vector<std::string>{"A", "C"}));
}

// The first catalogue lives in an inner scope and is destroyed before the checks below, which then
// read only what it left in settings.
TEST_F(OwnCatalogue, StoredRecordsWinAndWritersStoreTheWholeRecord) {
    write("Instruments",
          {{"Lute", Value(Value::Dict{{"StringNotes", notes({43, 48, 53, 57, 62, 67})}})}});
    std::vector<std::string> soundChanges;
    {
        auto cat = open();
        cat->setSoundChangedHook([&](const std::string& n) { soundChanges.push_back(n); });
        // Nothing is stored for Lute until the catalogue's instruments are first read.
        EXPECT_FALSE(settings.instrumentSettings("Lute"));
        cat->instruments();
        EXPECT_TRUE(settings.instrumentSettings("Lute"));  // stored on first use
        cat->setInstrumentReverb("Lute", 0.4);
        cat->setInstrumentVisible("Lute", true);
        // The requested 20 is held to the top of the 4-to-16 range, so the stored FretsToDisplay
        // is 16.
        cat->setInstrumentFretScale("Lute", 20);  // 4 to 16
        cat->setInstrumentReverb("Nope", 0.5);    // unknown: nothing
    }
    // Of the four setter calls, the hook fires exactly once, naming Lute; the call on the unknown
    // Nope adds no entry.
    EXPECT_EQ(soundChanges, std::vector<std::string>{"Lute"});
    const auto stored = settings.instrumentSettings("Lute");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->find("Reverb")->second.toReal(), 0.4);
    EXPECT_EQ(stored->find("FretsToDisplay")->second.toInt(), 16);
    // StringNotes is stored too, although no setter touched it: a writer stores the whole record.
    EXPECT_TRUE(stored->contains("StringNotes"));  // the whole record
    EXPECT_FALSE(settings.instrumentSettings("Nope"));

    // A field the resource list gains later is not seen: the stored record is taken whole.
    write("Instruments",
          {{"Lute", Value(Value::Dict{{"StringNotes", notes({43, 48, 53, 57, 62, 67})},
                                      {"SupportedFrets", Value(8)}})}});
    // The list now gives SupportedFrets 8, but the stored record has no such field and is taken
    // whole, so the default 22 is read, while the earlier reverb and visibility survive.
    auto reopened = open();
    EXPECT_EQ(reopened->instrumentSupportedFrets("Lute"), 22);
    EXPECT_EQ(reopened->instrumentReverb("Lute"), 0.4);
    EXPECT_TRUE(reopened->instrumentVisible("Lute"));
}

// Four faulty records: Silent has no StringNotes, Wide declares 14 strings, Odd is not a
// dictionary, and Wet writes its numbers as text.
TEST_F(OwnCatalogue, BrokenRecordsAndMissingListsAreSurvived) {
    write("Instruments",
          {{"Silent", Value(Value::Dict{{"Strings", Value(4)}})},
           {"Wide", Value(Value::Dict{{"Strings", Value(14)},
                                      {"StringNotes", notes({28, 33, 38, 43, 48, 53, 58, 63, 68, 73,
                                                             78, 83, 88, 93})}})},
           {"Odd", Value("not a record")},
           {"Wet", Value(Value::Dict{{"Reverb", Value("0.4")}, {"Distortion", Value("lots")}})}});
    testing::LogCapture log;
    auto cat = open();
    // A record that is not a dictionary is dropped from the catalogue, and the drop is logged.
    EXPECT_FALSE(cat->contains("Odd"));
    EXPECT_TRUE(log.contains("\"Odd\" is not a dictionary"));
    auto* silent = cat->getInstrumentModel("Silent");
    ASSERT_NE(silent, nullptr);
    // Silent's record says 4 strings, but with no StringNotes its model has 0 strings and finds no
    // chords or scales.
    EXPECT_EQ(silent->numberOfStrings(), 0);
    EXPECT_TRUE(silent->chordsForNote(0, "Major", 0, 4)->empty());
    EXPECT_TRUE(silent->scalesForScaleType(0, "Major", 0, 4).empty());
    EXPECT_TRUE(log.contains("no \"StringNotes\""));
    // Fourteen declared strings are cut to 12, both in the catalogue and in the model.
    EXPECT_EQ(cat->instrumentNumberOfStrings("Wide"), 12);
    EXPECT_EQ(cat->getInstrumentModel("Wide")->numberOfStrings(), 12);
    // Numbers written as text are read; text that is no number reads the default, and says so.
    EXPECT_DOUBLE_EQ(cat->instrumentReverb("Wet"), 0.4);
    EXPECT_EQ(cat->instrumentDistortion("Wet"), 0.0);
    EXPECT_TRUE(log.contains("\"Distortion\" holds \"lots\", which is not a number"));

    // A folder with neither list: no instruments, an empty current instrument, no model, and 128
    // from baseNoteForCurrentInstrument.
    testing::TempDir empty;
    InstrumentCatalogue none(settings, empty.path(), context);
    EXPECT_TRUE(none.instruments().empty());
    EXPECT_EQ(none.currentInstrument(), "");
    EXPECT_EQ(none.getInstrumentModel(), nullptr);
    EXPECT_EQ(none.baseNoteForCurrentInstrument(), 128);
}

// Runs over the shipped list, which must hold at least 20 instruments. Each must give a C major
// chord and, from four strings up, more than one G major scale layout.
TEST(ShippedCatalogue, EveryInstrumentIsPlayable) {
    testing::InstrumentWorld w;
    const auto names = w.catalogue.instrumentNames();
    EXPECT_GE(names.size(), 20u);
    for (const auto& name : names) {
        auto& m = w.model(name);
        SCOPED_TRACE(name);
        EXPECT_EQ(m.numberOfStrings(), w.catalogue.instrumentNumberOfStrings(name));
        EXPECT_FALSE(m.chordsForNote(0, "Major", 0, m.numberOfStrings())->empty());
        if (m.numberOfStrings() >= 4) {
            EXPECT_GT(m.scalesForScaleType(7, "Major", 0, m.numberOfStrings()).size(), 1u);
        }
        // Sounds come from the shipped sound list.
        EXPECT_TRUE(w.theory.soundIcon(w.catalogue.effectiveSoundIdentifier(name)).has_value());
    }
    // The shipped materials list holds exactly four materials.
    EXPECT_EQ(w.catalogue.fretboardMaterials().size(), 4u);
    EXPECT_EQ(w.catalogue.fretboardMaterialTone("Maple"), "LIGHT");
}

}  // namespace
}  // namespace doveded
