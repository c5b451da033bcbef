#include <gtest/gtest.h>

#include "instrument_fixture.h"
#include "reference_search.h"

namespace doveded {
namespace {

using testing::fretsOf;

FingeringSearchInput inputFor(testing::InstrumentWorld& w, InstrumentToolsModel& m, int root,
                              const std::string& type, int capo, bool inversions) {
    FingeringSearchInput in;
    in.root = root;
    in.definition = w.theory.getChordTypeDefinition(type);
    in.powerChord = type.find("Power") != std::string::npos;
    in.capo = capo;
    in.strings = m.numberOfStrings();
    in.highestFret = m.supportedFrets();
    in.span = 4;
    in.showInversions = inversions;
    in.banjo = m.isABanjo5String();
    for (int s = 0; s < in.strings; ++s)
        in.openNotes[std::size_t(s)] = m.actualStringReferenceNote(s);
    in.noteName = [&w](int note) { return w.theory.realNoteForKey(note, false); };
    return in;
}

// The search cuts combinations off while it builds them; the plain transcription builds every
// one. Both must give the same list, in the same order, on every kind of instrument.
TEST(FingeringSearch, MatchesThePlainSearchEverywhere) {
    testing::InstrumentWorld w;
    for (std::string inst :
         {"Electric Guitar", "Ukulele", "Banjo", "Bass Guitar", "7-String Guitar", "Balalaika"}) {
        auto& m = w.model(inst);
        for (const std::string& type : w.theory.allChordTypesBasic()) {
            if (m.numberOfStrings() >= 7 && (type == "13" || type == "11")) continue;  // slow plain
            for (int root = 0; root < 12; root += 5)
                for (int capo : {0, 3})
                    for (bool inversions : {false, true}) {
                        auto in = inputFor(w, m, root, type, capo, inversions);
                        const auto mine = searchFingerings(in);
                        const auto plain = testing::referenceSearch(in);
                        SCOPED_TRACE(inst + " " + std::to_string(root) + " " + type + " capo " +
                                     std::to_string(capo) + (inversions ? " inversions" : ""));
                        ASSERT_EQ(mine.size(), plain.size());
                        for (std::size_t i = 0; i < mine.size(); ++i) {
                            ASSERT_EQ(fretsOf(mine[i]), plain[i].frets) << "at " << i;
                            ASSERT_EQ(mine[i].priority, plain[i].priority) << "at " << i;
                            ASSERT_EQ(mine[i].name, plain[i].name) << "at " << i;
                        }
                    }
        }
    }
}

// The five-string banjo is tuned to G major: every string open, the short string ringing at
// its nut (fret 5), is G's first fingering. Strings open but for the short string, and the
// open triad on the three highest strings, come early too.
TEST(FingeringSearch, TheBanjosOpenStringsAreItsFirstG) {
    testing::InstrumentWorld w;
    auto& banjo = w.model("Banjo");
    const auto chords = banjo.chordsForNote(7, "Major", 0, 5);
    ASSERT_FALSE(chords->empty());
    EXPECT_EQ(fretsOf(chords->front()), (std::vector<int>{5, 0, 0, 0, 0}));
    // Named by what sounds: the open fourth string's D is the lowest note (the short string's G
    // sounds an octave and a fourth above it).
    EXPECT_EQ(chords->front().name, "/D");
    // No finger goes on the short string at its nut.
    for (int finger = 0; finger < FingeringPriority::kSlots; ++finger)
        EXPECT_FALSE(chords->front().fingering.fingerisUsed(finger)) << finger;
    auto rank = [&](std::vector<int> frets) {
        for (std::size_t i = 0; i < chords->size(); ++i)
            if (fretsOf((*chords)[i]) == frets) return int(i);
        return -1;
    };
    const int openD = rank({-99, 0, 0, 0, 0});
    EXPECT_GE(openD, 1);
    EXPECT_LT(openD, 6);
    EXPECT_EQ((*chords)[std::size_t(openD)].name, "/D");
    EXPECT_GE(rank({-99, -99, 0, 0, 0}), 1);
    EXPECT_LT(rank({-99, -99, 0, 0, 0}), 10);
}

// No fingering of any chord on any instrument leaves a muted string between played ones.
TEST(FingeringSearch, NeverSkipsAStringInsideTheChord) {
    testing::InstrumentWorld w;
    for (const auto& inst : w.catalogue.instrumentNames()) {
        auto& m = w.model(inst);
        for (const auto& type : w.theory.chordTypeDefinitionsRaw().names())
            for (int root = 0; root < 12; ++root)
                for (const auto& c : *m.chordsForNote(root, type, 0, m.numberOfStrings())) {
                    int last = -1;
                    for (int s = 0; s < c.count(); ++s) {
                        if (c.noteAtIndex(s) == Chord::kMuted) continue;
                        ASSERT_FALSE(last >= 0 && s - last > 1)
                            << inst << " " << root << " " << type;
                        last = s;
                    }
                }
    }
}

}  // namespace
}  // namespace doveded
