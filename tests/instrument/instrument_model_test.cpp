/*
 * Tests InstrumentToolsModel: the chord-fingering search and how it ranks results, finger
 * assignment, slash-chord names, the result caches, and per-string tuning offsets. Each test
 * builds an InstrumentWorld and takes models from its catalogue. Changes to settings, key or capo
 * made through that world affect later searches on the same model. A search returns a pointer-like
 * handle: tests compare handles to check caching and compare contents to check the lists are
 * equal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "instrument_fixture.h"

namespace doveded {
namespace {

using testing::fretsOf;
using testing::InstrumentWorld;
// Short alias for the muted fret value, so the shape tables read like chord charts.
constexpr int x = Chord::kMuted;

// Index of the first chord with exactly these frets, or -1 if none; 0 means the shape is listed
// first.
int rankOf(const std::vector<Chord>& list, const std::vector<int>& frets) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (fretsOf(list[i]) == frets) return static_cast<int>(i);
    return -1;
}

// For each case, the listed shape must appear at the given rank. Every chord in the list must also
// carry the requested root and type, with each played fret at or above the capo.
TEST(Fingerings, WellKnownShapesComeFirst) {
    struct Case {
        std::string instrument;
        int root;
        std::string type;
        int capo;
        // Per-string offsets applied from string 0 before searching; {-2} lowers the lowest string
        // two semitones, giving drop D.
        std::vector<int> tuning;
        std::vector<int> frets;
        int rank;  // where the shape is listed
    };
    const std::vector<Case> cases = {
        {"Electric Guitar", 0, "Major", 0, {}, {x, 3, 2, 0, 1, 0}, 0},
        {"Electric Guitar", 7, "Major", 0, {}, {3, 2, 0, 0, 0, 3}, 0},
        {"Electric Guitar", 2, "Major", 0, {}, {x, x, 0, 2, 3, 2}, 0},
        {"Electric Guitar", 4, "Major", 0, {}, {0, 2, 2, 1, 0, 0}, 0},
        {"Electric Guitar", 9, "Major", 0, {}, {x, 0, 2, 2, 2, 0}, 0},
        {"Electric Guitar", 9, "Minor", 0, {}, {x, 0, 2, 2, 1, 0}, 0},
        {"Electric Guitar", 4, "Minor", 0, {}, {0, 2, 2, 0, 0, 0}, 0},
        // Ties with the A-string barre at the fifth fret, which is found first.
        {"Electric Guitar", 2, "Minor", 0, {}, {x, x, 0, 2, 3, 1}, 1},
        {"Electric Guitar", 5, "Major", 0, {}, {1, 3, 3, 2, 1, 1}, 0},
        {"Electric Guitar", 11, "7", 0, {}, {x, 2, 1, 2, 0, 2}, 0},
        {"Electric Guitar", 4, "7", 0, {}, {0, 2, 0, 1, 0, 0}, 0},
        {"Acoustic Guitar", 2, "Major", 0, {-2}, {0, 0, 0, 2, 3, 2}, 0},  // drop D
        {"Electric Guitar", 9, "Major", 2, {}, {5, 4, 2, 2, 5, 5}, 0},    // capo 2
        {"Ukulele", 0, "Major", 0, {}, {0, 0, 0, 3}, 0},
        {"Ukulele", 7, "7", 0, {}, {0, 2, 1, 2}, 0},
        {"Ukulele", 9, "Minor", 0, {}, {2, 0, 0, 0}, 0},
        {"8-String Guitar", 0, "Major", 0, {}, {x, 1, 0, 3, 2, 0, 1, 0}, 0},
    };
    for (const auto& c : cases) {
        InstrumentWorld w;
        auto& m = w.model(c.instrument);
        // A fresh world per case keeps one case's tuning from reaching another's model.
        for (std::size_t i = 0; i < c.tuning.size(); ++i)
            ASSERT_TRUE(m.setStringNoteModifierForString(int(i), c.tuning[i]));
        const auto list = m.chordsForNote(c.root, c.type, c.capo, m.numberOfStrings());
        EXPECT_EQ(rankOf(*list, c.frets), c.rank) << c.instrument << " " << c.root << " " << c.type;
        for (const auto& chord : *list) {
            EXPECT_EQ(chord.keyNote, c.root);
            EXPECT_EQ(chord.type(), c.type);
            // With capo 2, the A shape moves to 5 4 2 2 5 5, and no played fret lies below 2.
            for (int f : fretsOf(chord)) EXPECT_TRUE(f == x || f >= c.capo);
        }
    }
}

TEST(Fingerings, FingersOfBarreAndOpenChords) {
    InstrumentWorld w;
    auto& m = w.model("Electric Guitar");
    // F barre 1 3 3 2 1 1: finger 1 covers strings 0 to 5 at fret 1, and finger 2 takes string 3
    // at fret 2.
    const auto f = m.chordsForNote(5, "Major", 0, 6)->front().fingering;  // 1 3 3 2 1 1
    EXPECT_EQ(f.fretForFinger(1), 1);
    EXPECT_EQ(f.startForFinger(1), 0);
    EXPECT_EQ(f.endForFinger(1), 5);
    EXPECT_EQ(f.fretForFinger(2), 2);
    EXPECT_EQ(f.startForFinger(2), 3);
    // The two strings at fret 3 go to separate fingers: finger 3 on string 1, finger 4 on string
    // 2.
    EXPECT_EQ(f.fretForFinger(3), 3);  // the two strings at the top fret split over two fingers
    EXPECT_EQ(f.startForFinger(3), 1);
    EXPECT_EQ(f.endForFinger(3), 1);
    EXPECT_EQ(f.fretForFinger(4), 3);
    EXPECT_EQ(f.startForFinger(4), 2);
    EXPECT_FALSE(f.fingerisUsed(0));

    // With a capo at 3 the capo fret gets no finger and nothing lies below it.
    for (const auto& c : *m.chordsForNote(0, "Major", 3, 6)) {
        // A capo at 3 takes fret 3 itself, so any finger that is used sits above it.
        for (int finger = 0; finger < FingeringPriority::kSlots; ++finger) {
            if (c.fingering.fingerisUsed(finger)) {
                EXPECT_GT(c.fingering.fretForFinger(finger), 3);
            }
        }
        for (int fr : fretsOf(c)) EXPECT_TRUE(fr == x || fr >= 3);
    }
}

TEST(Fingerings, SpanLimitFollowsTheAdvancedSwitch) {
    InstrumentWorld w;
    auto& m = w.model("Electric Guitar");
    // Only fretted strings (fret > 0) count, so open and muted strings never widen a shape: frets
    // 0 3 2 0 0 0 have a width of 1.
    auto widest = [](const std::vector<Chord>& list) {
        int most = 0;
        for (const auto& c : list) {
            int lo = 99, hi = 0;
            for (int f : fretsOf(c)) {
                if (f > 0) lo = std::min(lo, f), hi = std::max(hi, f);
            }
            most = std::max(most, hi - lo);
        }
        return most;
    };
    const auto narrow = m.chordsForNote(0, "Major 7", 0, 6);
    EXPECT_EQ(m.maxChordSpan(), 4);
    // A span of 4 allows shapes whose highest and lowest fretted strings are at most 3 frets
    // apart.
    EXPECT_EQ(widest(*narrow), 3);
    w.settings.setAdvanced(true);
    const auto wide = m.chordsForNote(0, "Major 7", 0, 6);
    // The advanced setting raises the span to 5, allowing 4 frets apart and more shapes.
    EXPECT_EQ(m.maxChordSpan(), 5);
    EXPECT_EQ(widest(*wide), 4);
    EXPECT_GT(wide->size(), narrow->size());
}

TEST(Fingerings, InversionsAndSlashNames) {
    InstrumentWorld w;
    auto names = [](const std::vector<Chord>& list) {
        std::set<std::string> out;
        for (const auto& c : list) out.insert(c.name);
        return out;
    };
    auto& guitar = w.model("Electric Guitar");
    // Without the inversions setting, six-string C major gives only root-position names.
    EXPECT_EQ(names(*guitar.chordsForNote(0, "Major", 0, 6)), std::set<std::string>{""});
    // A four-string instrument offers inversions whatever the setting.
    EXPECT_EQ(names(*w.model("Ukulele").chordsForNote(0, "Major", 0, 4)),
              (std::set<std::string>{"", "/E", "/G"}));
    // The setting changes later searches on the same model; no new model is needed.
    w.settings.setShowInversions(true);
    const auto list = guitar.chordsForNote(0, "Major", 0, 6);
    EXPECT_EQ(names(*list), (std::set<std::string>{"", "/E", "/G"}));
    // Inversions rank after root-position chords on six strings (100 per bass choice).
    EXPECT_EQ(list->front().name, "");
    // Flat keys spell the bass with flats.
    w.keyState.setCurrentKey(std::string("F"));
    const auto flat = w.model("Ukulele").chordsForNote(1, "Major", 0, 4);
    // In the key of F, root 1 is spelled as D♭, and its fifth in the bass becomes A♭.
    EXPECT_TRUE(names(*flat).contains("/A♭")) << *names(*flat).rbegin();
}

TEST(Fingerings, SlashNamesNameTheLowestSoundingNote) {
    InstrumentWorld w;
    // A ukulele's first string is tuned above the second: 0003 sounds G4 C4 E4 C5, a C chord
    // with C in the bass, not C/G.
    const auto uke = w.model("Ukulele").chordsForNote(0, "Major", 0, 4);
    const int c0003 = rankOf(*uke, {0, 0, 0, 3});
    ASSERT_GE(c0003, 0);
    EXPECT_EQ((*uke)[std::size_t(c0003)].name, "");
    // Every shape is named after its lowest sounding note, on the ukulele and on the banjo,
    // whose short string sounds above the others.
    struct Case {
        const char* instrument;
        int root;
        const char* type;
        // Indexed by pitch class 0 to 11; only the chord's own tones carry a name.
        std::vector<const char*> toneNames;  // by pitch class of the chord's tones
    };
    const Case cases[] = {
        {"Ukulele", 0, "Major", {"C", "", "", "", "E", "", "", "G", "", "", "", ""}},
        {"Ukulele", 2, "7", {"C", "", "D", "", "", "", "F♯", "", "", "A", "", ""}},
        {"Banjo", 7, "Major", {"", "", "D", "", "", "", "", "G", "", "", "", "B"}},
        {"Banjo", 2, "7", {"C", "", "D", "", "", "", "F♯", "", "", "A", "", ""}},
    };
    for (const auto& c : cases) {
        auto& m = w.model(c.instrument);
        const auto open = w.catalogue.instrumentStringNotes(c.instrument);
        const auto list = m.chordsForNote(c.root, c.type, 0, m.numberOfStrings());
        ASSERT_FALSE(list->empty()) << c.instrument;
        for (const auto& chord : *list) {
            int lowest = 999;
            const auto frets = fretsOf(chord);
            for (std::size_t s = 0; s < frets.size() && s < open.size(); ++s)
                if (frets[s] >= 0) lowest = std::min(lowest, open[s] + frets[s]);
            const int pc = lowest % 12;
            // The name is empty when the lowest note is the root; otherwise it is "/" plus that
            // tone's name.
            const std::string expected =
                pc == c.root ? "" : "/" + std::string(c.toneNames[std::size_t(pc)]);
            EXPECT_EQ(chord.name, expected) << c.instrument << " " << c.type << " "
                                            << ::testing::PrintToString(frets);
        }
    }
}

TEST(Fingerings, TooFewStringsGiveNothingExceptPowerChords) {
    InstrumentWorld w;
    // The first field is the string count, as the twelve-string model below shows; here 2 strings
    // tuned to 40 and 47, with 12 frets.
    InstrumentToolsModel two("Duo", {2, {40, 47}, 12}, w.context);
    EXPECT_TRUE(two.chordsForNote(4, "Major", 0, 2)->empty());
    EXPECT_FALSE(two.chordsForNote(4, "Power", 0, 2)->empty());
    InstrumentToolsModel one("Solo", {1, {40}, 12}, w.context);
    // One string cannot hold even a power chord.
    EXPECT_TRUE(one.chordsForNote(4, "Power", 0, 1)->empty());
    // A chord needing more notes than the instrument has strings: nothing.
    EXPECT_TRUE(w.model("Balalaika").chordsForNote(0, "11", 0, 3)->empty());
    EXPECT_FALSE(w.model("Balalaika").chordsForNote(0, "Major", 0, 3)->empty());
}

TEST(Fingerings, BanjoShortStringStartsAtTheFifthFret) {
    InstrumentWorld w;
    auto& banjo = w.model("Banjo");
    ASSERT_TRUE(banjo.isABanjo5String());
    bool shortStringUsed = false;
    for (const auto* type : {"Major", "Minor", "7"})
        for (int root = 0; root < 12; ++root)
            for (const auto& c : *banjo.chordsForNote(root, type, 0, 5)) {
                // String 0 is the short string: each fingering either mutes it or frets it at 5 or
                // above.
                const int f = c.noteAtIndex(0);
                EXPECT_TRUE(f == x || f >= 5) << root << type;
                shortStringUsed = shortStringUsed || f == 5;
            }
    EXPECT_TRUE(shortStringUsed);
    // The tenor banjo has no short string.
    EXPECT_FALSE(w.model("Tenor Banjo").isABanjo5String());
}

TEST(Fingerings, SameSearchIsCachedAndTuningChangesTheKey) {
    InstrumentWorld w;
    auto& m = w.model("Electric Guitar");
    const auto first = m.chordsForNote(0, "Major", 0, 6);
    // The same arguments return the same handle, not a new search.
    EXPECT_EQ(first, m.chordsForNote(0, "Major", 0, 6));
    // A search limited to a few frets is kept apart from the full one.
    const auto low = m.chordsForNote(0, "Major", 0, 6, 8);
    EXPECT_NE(low, first);
    EXPECT_LT(low->size(), first->size());

    const auto hash = m.stringNoteModifierHash();
    ASSERT_TRUE(m.setStringNoteModifierForString(0, -2));
    EXPECT_NE(m.stringNoteModifierHash(), hash);
    const auto retuned = m.chordsForNote(0, "Major", 0, 6);
    EXPECT_NE(retuned, first);
    m.setStringNoteModifierForString(0, 0);
    // Restoring the offset restores the original handle, so the cache key follows the tuning hash.
    EXPECT_EQ(m.chordsForNote(0, "Major", 0, 6), first);

    m.clearChordArrayCache();
    const auto again = m.chordsForNote(0, "Major", 0, 6);
    // After the cache is cleared, a new search gives a new handle with equal contents.
    EXPECT_NE(again, first);
    EXPECT_EQ(*again, *first);
}

// Besides ==, compares each chord's priority, name and fingering explicitly, and requires the same
// order.
bool sameLists(const std::vector<Chord>& a, const std::vector<Chord>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!(a[i] == b[i]) || a[i].priority != b[i].priority || a[i].name != b[i].name ||
            !(a[i].fingering == b[i].fingering))
            return false;
    return true;
}

// Shortened fingerings are offered once per search, not once per life of the model: after a
// memory clean-up, or after other searches, the same search gives the same list.
TEST(Fingerings, ShortenedFingeringsSurviveCleanUpsAndOtherSearches) {
    InstrumentWorld w;
    auto& m = w.model("Electric Guitar");
    // A copy is taken so that later clean-ups cannot change the baseline.
    const std::vector<Chord> alone = *m.chordsForNote(0, "Major", 0, 6);
    EXPECT_GE(rankOf(alone, {x, 3, 2, 0, 1, x}), 0);  // C without its top string

    // A memory clean-up between searches must not drop the shortened shapes from the next result.
    w.catalogue.clearUnused();
    EXPECT_TRUE(sameLists(*m.chordsForNote(0, "Major", 0, 6), alone));

    // A fresh world searches other types and a capoed C first, then must still give the same C
    // major list.
    InstrumentWorld fresh;
    auto& other = fresh.model("Electric Guitar");
    for (const auto* type : {"Major 7", "Add 9", "Major 6", "Sus2"})
        other.chordsForNote(0, type, 0, 6);
    other.chordsForNote(0, "Major", 3, 6);
    EXPECT_TRUE(sameLists(*other.chordsForNote(0, "Major", 0, 6), alone));
}

TEST(Fingerings, ConcurrentSearchesOnOneModelAgree) {
    InstrumentWorld w;
    auto& m = w.model("7-String Guitar");
    const std::vector<std::string> types = {"Major", "Minor", "7", "Minor 7",      "Major 7",
                                            "Sus4",  "Add 9", "9", "Diminished 7", "13"};
    // The sequential results are the baseline; the cache is then cleared so the threads must
    // search again.
    std::vector<std::vector<Chord>> sequential;
    for (const auto& t : types) sequential.push_back(*m.chordsForNote(2, t, 0, 7));
    m.clearChordArrayCache();

    std::vector<std::vector<Chord>> a(types.size()), b(types.size());
    auto worker = [&](std::vector<std::vector<Chord>>& out, bool reverse) {
        for (std::size_t k = 0; k < types.size(); ++k) {
            // The second thread walks the types in reverse, so both threads meet on each type from
            // opposite ends.
            const std::size_t i = reverse ? types.size() - 1 - k : k;
            out[i] = *m.chordsForNote(2, types[i], 0, 7);
            // Clears the cache at k = 0, 3, 6 and 9, so one thread's clear can land while the
            // other is searching.
            if (k % 3 == 0) m.clearChordArrayCache();
        }
    };
    std::thread t1(worker, std::ref(a), false), t2(worker, std::ref(b), true);
    t1.join();
    t2.join();
    for (std::size_t i = 0; i < types.size(); ++i) {
        EXPECT_TRUE(sameLists(a[i], sequential[i])) << types[i];
        EXPECT_TRUE(sameLists(b[i], sequential[i])) << types[i];
    }
}

TEST(Fingerings, EveryStringOfTwelveIsUsed) {
    InstrumentWorld w;
    std::vector<int> fourths;
    // Strings a fourth apart: 28, 33, and so on up to 83.
    for (int i = 0; i < 12; ++i) fourths.push_back(28 + 5 * i);
    InstrumentToolsModel twelve("Twelve", {12, fourths, 24}, w.context);
    ASSERT_EQ(twelve.numberOfStrings(), 12);
    const auto list = twelve.chordsForNote(0, "Major", 0, 12);
    ASSERT_FALSE(list->empty());
    // At least one fingering uses all twelve strings and plays the last one.
    EXPECT_TRUE(std::any_of(list->begin(), list->end(), [](const Chord& c) {
        return c.count() == 12 && c.noteAtIndex(11) >= 0;
    }));

    testing::LogCapture log;
    std::vector<int> fourteen = fourths;
    fourteen.insert(fourteen.end(), {88, 93});
    InstrumentToolsModel tooMany("Harp Guitar", {14, fourteen, 24}, w.context);
    // Fourteen strings are cut to the first 12, the cut is logged, and a power chord still spans
    // 12.
    EXPECT_EQ(tooMany.numberOfStrings(), 12);
    EXPECT_TRUE(log.contains("only the first 12"));
    const auto power = tooMany.chordsForNote(4, "Power", 0, 14);
    ASSERT_FALSE(power->empty());
    EXPECT_EQ(power->front().count(), 12);
}

TEST(Fingerings, BadRequestsGiveNothing) {
    InstrumentWorld w;
    auto& m = w.model("Electric Guitar");
    EXPECT_TRUE(m.chordsForNote(0, "No Such Chord", 0, 6)->empty());
    EXPECT_TRUE(m.chordsForNoteName("H", "Major", 0, 6)->empty());
    // A capo beyond the instrument's supported frets gives no fingerings.
    EXPECT_TRUE(m.chordsForNote(0, "Major", 30, 6)->empty());  // capo past the last fret
    // A negative capo (the stored "none") is no capo.
    EXPECT_EQ(*m.chordsForNote(0, "Major", -1, 6), *m.chordsForNote(0, "Major", 0, 6));
    // More strings than the instrument has are not invented.
    EXPECT_EQ(m.chordsForNote(0, "Major", 0, 9)->front().count(), 6);
}

TEST(Fingerings, NamedChordsAndTransposedLists) {
    InstrumentWorld w;
    auto& m = w.model("Electric Guitar");
    // Parses the root and the abbreviation "m 7" into C♯ Minor 7, with the same frets as the first
    // C♯ Minor 7 fingering.
    const auto c = m.determineChordNotes("C♯m 7");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->rootName, "C♯");
    EXPECT_EQ(c->type(), "Minor 7");
    EXPECT_EQ(c->fullName(), "C♯ Minor 7");
    EXPECT_EQ(fretsOf(*c), fretsOf(m.chordsForNote(1, "Minor 7", 0, 6)->front()));
    EXPECT_FALSE(m.determineChordNotes("_"));
    EXPECT_FALSE(m.determineChordNotes("Q Major"));
    // The capo is read through the context, so setting it here moves the parsed chord's fingering
    // to fret 2 or above.
    w.capo = 2;
    for (int f : fretsOf(*m.determineChordNotes("G Major"))) EXPECT_TRUE(f == x || f >= 2);

    const auto plain = m.chordsForNoteName("G", "Major", 0, 6);
    const auto moved = m.chordsForNoteNameWithOffset("G", "Major", 3, 6);
    ASSERT_EQ(moved.size(), plain->size());
    for (std::size_t i = 0; i < moved.size(); ++i)
        for (int s = 0; s < 6; ++s) {
            const int f = (*plain)[i].noteAtIndex(s);
            // Each fingering is moved up by the offset: fretted strings gain 3 and muted strings
            // stay muted.
            EXPECT_EQ(moved[i].noteAtIndex(s), f == x ? x : f + 3);
        }
}

TEST(Tuning, NotesPerStringAndFret) {
    InstrumentWorld w;
    auto& g = w.model("Electric Guitar");
    EXPECT_EQ(g.actualStringReferenceNote(0) + 5, g.actualStringReferenceNote(1));
    // String numbers count from the highest string: note 40, the lowest string, is 6 and note 64
    // is 1; note 41 is not an open string, giving -1.
    EXPECT_EQ(g.openStringNumberForMIDINote(40), 6);
    EXPECT_EQ(g.openStringNumberForMIDINote(64), 1);
    EXPECT_EQ(g.openStringNumberForMIDINote(41), -1);
    EXPECT_EQ(g.actualStringReferenceNote(20), 0);  // beyond twelve strings

    ASSERT_TRUE(g.setStringNoteModifierForString(0, -2));
    // An offset of 6 lies outside -5..+5 and is refused, as is a string index of 12.
    EXPECT_FALSE(g.setStringNoteModifierForString(0, 6));
    EXPECT_FALSE(g.setStringNoteModifierForString(12, 1));
    EXPECT_EQ(g.actualStringReferenceNote(0), 38);
    // The actual note drops to 38, while the record's own note stays 40.
    EXPECT_EQ(g.stringNoteForString(0), 40);  // the tuner labels the record's note
    EXPECT_EQ(g.openStringNumberForMIDINote(38), 6);
    // The hash starts at 1234 and adds (index + offset + 23) times the actual note for each
    // string; string 0 adds 21 × 38 = 798.
    EXPECT_EQ(g.stringNoteModifierHash(), [&] {
        std::int64_t h = 1234;
        for (int i = 0; i < 6; ++i)
            h += std::int64_t(i + g.getStringModifier(i) + 23) * g.actualStringReferenceNote(i);
        return h;
    }());

    // The saved tuning is one list: saved from one model, loaded into another.
    g.saveStringNoteModifiers();
    // The saved tuning is a single list in settings, not one kept per instrument.
    EXPECT_EQ(w.settings.alternateTuning(), (std::vector<int>{-2, 0, 0, 0, 0, 0}));
    auto& acoustic = w.model("Acoustic Guitar");
    EXPECT_FALSE(acoustic.hasAlternateTuning());
    EXPECT_TRUE(acoustic.loadStringNoteModifiers());
    EXPECT_EQ(acoustic.actualStringReferenceNote(0), 38);

    // Stored offsets outside the tuner's range are clamped; extra entries reach the slots
    // beyond the strings but not the notes.
    w.settings.setAlternateTuning({9, 0, 0, 0, 0, 0, 1});
    testing::LogCapture log;
    EXPECT_TRUE(acoustic.loadStringNoteModifiers());
    EXPECT_EQ(acoustic.stringNoteModifierForString(0), 5);
    EXPECT_EQ(acoustic.stringNoteModifierForString(6), 1);
    EXPECT_TRUE(log.contains("outside -5..+5"));
}

TEST(Tuning, LowGAndBanjoShortString) {
    InstrumentWorld w;
    auto& uke = w.model("Ukulele");
    auto& guitar = w.model("Electric Guitar");
    const auto hash = uke.stringNoteModifierHash();
    const auto before = uke.chordsForNote(0, "Major", 0, 4);
    w.settings.setLowGMode(true);
    // Low G applies -12 to the ukulele's first string and also changes the note its record
    // reports, unlike a tuner offset, which leaves that note as it is.
    EXPECT_EQ(uke.getStringModifier(0), -12);
    EXPECT_EQ(uke.actualStringReferenceNote(0), 55);
    EXPECT_EQ(uke.stringNoteForString(0), 55);
    EXPECT_NE(uke.stringNoteModifierHash(), hash);
    // The changed hash keys a new cache entry, so C major is searched again.
    EXPECT_NE(uke.chordsForNote(0, "Major", 0, 4), before);
    // Low G is the ukulele's: a guitar's lowest string stays where it is.
    EXPECT_EQ(guitar.actualStringReferenceNote(0), 40);

    auto& banjo = w.model("Banjo");
    // The short string's actual note (62) differs from its own nut note (67).
    EXPECT_EQ(banjo.actualStringReferenceNote(0), 62);
    EXPECT_EQ(banjo.stringNoteForString(0), 67);  // the short string's own nut: G4
    EXPECT_EQ(banjo.openStringNumberForMIDINote(50), 4);
}

TEST(ChordTones, FretsOfEveryToneOnEveryString) {
    InstrumentWorld w;
    auto& uke = w.model("Ukulele");
    const auto def = w.theory.getChordTypeDefinition("Major");
    const auto tone = uke.chordToneForNote(0, "Major", def);
    // Four groups, one per ukulele string.
    ASSERT_EQ(tone->count(), 4);
    // The G string lists C at 5 and 17, E at 9 and 21, and G at 0 and 12: each chord tone with its
    // octave.
    EXPECT_EQ(tone->tones()[0].values(), (std::vector<int>{5, 17, 9, 21, 0, 12}));  // G string
    EXPECT_EQ(tone->tones()[1].values(), (std::vector<int>{0, 12, 4, 16, 7, 19}));  // C string
    EXPECT_EQ(tone, uke.chordToneForNote(0, "Major", def));
    uke.clearChordToneArrayCache();
    // Clearing the chord-tone cache gives a new handle on the next call.
    EXPECT_NE(tone, uke.chordToneForNote(0, "Major", def));
}

}  // namespace
}  // namespace doveded
