/*
 * Tests the scale boxes an instrument model lays out for a scale type, key, mode, lowest fret and
 * string count. Each box holds one set of encoded values per string; ScaleLayout::fret decodes a
 * value to its fret and ScaleLayout::isTonic marks the mode's tonic. The list of boxes always ends
 * with a union entry. The tests pin one open-position guitar box and check invariants on every
 * catalogue instrument. They also compare every result note for note with testing::referenceLayout
 * and expect empty lists for input the model refuses.
 */
#include <gtest/gtest.h>

#include "instrument_fixture.h"
#include "reference_layout.h"
#include "theory/notes.h"

namespace doveded {
namespace {

// Flattens one string's set in its iteration order and negates tonic frets, so a tonic at fret 5
// reads -5; an open-string tonic stays 0, because -0 equals 0.
std::vector<int> frets(const MutableIntSet& set) {
    std::vector<int> out;
    for (int v : set) out.push_back(ScaleLayout::fret(v) * (ScaleLayout::isTonic(v) ? -1 : 1));
    return out;
}

TEST(ScaleLayouts, OpenPositionMinorPentatonic) {
    testing::InstrumentWorld w;
    // The arguments are key 9, lowest fret 0 and six strings; at least two entries means at least
    // one box before the closing union.
    const auto layouts = w.model("Electric Guitar").scalesForScaleType(9, "Minor Pentatonic", 0, 6);
    ASSERT_GE(layouts.size(), 2u);
    // Tonics shown negative here: A on the open fifth string, on the G string and the top E.
    const auto& box = layouts.front();
    EXPECT_EQ(frets(box.strings[0]), (std::vector<int>{0, 3}));
    EXPECT_EQ(frets(box.strings[1]), (std::vector<int>{0, 3}));
    // Fret 0 hides the tonic sign, so the next line checks the open tonic on the raw value
    // instead.
    EXPECT_EQ(frets(box.strings[1]).front(), 0);
    EXPECT_TRUE(ScaleLayout::isTonic(box.strings[1].at(0)));
    EXPECT_EQ(frets(box.strings[5]), (std::vector<int>{0, 3, -5}));
    // Three tonics: the open one on string 1, the one inside strings[2..4] that the opening
    // comment names, and fret 5 on string 5.
    EXPECT_EQ(box.rootNotes, 3);
    EXPECT_EQ(box.keyNote, 9);
}

// On every instrument, scale and key: every note belongs to the scale, tonics are the mode's
// tonic, frets stay on the board and at or above the lowest fret, boxes hold two tonics or
// more, the list ends with the union, and the last string runs upward.
TEST(ScaleLayouts, EveryLayoutOnEveryInstrumentIsSound) {
    testing::InstrumentWorld w;
    const std::vector<std::string> scales = {"Major",       "Minor Pentatonic", "Harmonic Minor",
                                             "Minor Blues", "Whole Tone",       "Chromatic"};
    for (const auto& name : w.catalogue.instrumentNames()) {
        auto& m = w.model(name);
        const int n = m.numberOfStrings();
        for (const auto& scale : scales) {
            const auto intervals = w.context.scaleIntervals(scale);
            ASSERT_TRUE(intervals) << scale;
            // Only modes 0 and 1, keys 0, 5 and 10, and lowest frets 0 and 5, which keeps the run
            // over the whole catalogue short.
            for (int mode : {0, 1})
                for (int key = 0; key < 12; key += 5)
                    for (int lowest : {0, 5}) {
                        const auto layouts =
                            m.scalesForScaleTypeWithMode(mode, key, scale, lowest, n);
                        SCOPED_TRACE(name + " " + scale + " mode " + std::to_string(mode) +
                                     " key " + std::to_string(key));
                        // Fewer than four strings must yield no layouts at all, not merely empty
                        // boxes.
                        if (n < 4) {
                            EXPECT_TRUE(layouts.empty());
                            continue;
                        }
                        ASSERT_FALSE(layouts.empty());
                        EXPECT_TRUE(layouts.back().isUnion);
                        // The mode's tonic is the key moved by the mode's interval with its sign
                        // dropped; key 5 with an entry of -2 gives pitch class 7.
                        const int tonic = mod12(key + std::abs((*intervals)[std::size_t(mode)]));
                        std::set<int> pcs;
                        for (int v : *intervals) pcs.insert(mod12(key + std::abs(v)));
                        for (std::size_t i = 0; i < layouts.size(); ++i) {
                            const auto& layout = layouts[i];
                            EXPECT_EQ(layout.isUnion, i + 1 == layouts.size());
                            if (!layout.isUnion) {
                                EXPECT_GE(layout.rootNotes, 2);
                            }
                            ASSERT_EQ(int(layout.strings.size()), n);
                            int tonics = 0;
                            for (int s = 0; s < n; ++s) {
                                if (m.isABanjo5String() && s == 0) {
                                    EXPECT_TRUE(layout.strings[0].empty());
                                }
                                int previous = -1;
                                for (int v : layout.strings[std::size_t(s)]) {
                                    const int f = ScaleLayout::fret(v);
                                    EXPECT_GE(f, lowest);
                                    EXPECT_LE(f, m.supportedFrets());
                                    // The pitch class is the string's actual open note plus the
                                    // fret, so any retuning counts.
                                    const int pc = mod12(m.actualStringReferenceNote(s) + f);
                                    EXPECT_TRUE(pcs.contains(pc));
                                    EXPECT_EQ(ScaleLayout::isTonic(v), pc == tonic);
                                    // Counts tonics from the raw value against kTonic rather than
                                    // through isTonic, so the encoding and the predicate are
                                    // checked against each other.
                                    tonics += v >= ScaleLayout::kTonic;
                                    // The union merges all boxes, so only real boxes must rise
                                    // strictly on the last string; previous starts at -1, which
                                    // lets fret 0 pass.
                                    if (s == n - 1 && !layout.isUnion) {
                                        EXPECT_GT(f, previous);  // the top string runs upward
                                        previous = f;
                                    }
                                }
                            }
                            if (layout.isUnion) {
                                // The union's rootNotes must equal every tonic found on every
                                // string.
                                EXPECT_EQ(layout.rootNotes, tonics);
                            }
                        }
                    }
        }
    }
}

// The layout keeps its state in fixed tables and sets; the plain transcription walks the same
// rules with vectors. Both must give the same boxes, in the same order, note for note, for every
// scale type, key and mode, on instruments of four to eight strings (the banjo among them),
// with the lowest fret at the nut and raised by a capo, and on a retuned guitar.
TEST(ScaleLayouts, MatchesThePlainWalkEverywhere) {
    testing::InstrumentWorld w;
    // Basic and advanced names are merged without repeats; the size check below stops the loop
    // from quietly covering only a few scales.
    std::vector<std::string> scales = w.theory.scaleTypeNamesBasic();
    for (const auto& name : w.theory.scaleTypeNamesAdvanced())
        if (std::find(scales.begin(), scales.end(), name) == scales.end()) scales.push_back(name);
    ASSERT_GT(scales.size(), 20u);
    auto& retuned = w.model("Acoustic Guitar");
    // Strings 0 and 4 are retuned before the loop. The reference reads its open notes from the
    // same model, so both sides must follow the changed tuning.
    ASSERT_TRUE(retuned.setStringNoteModifierForString(0, -2));  // drop D
    ASSERT_TRUE(retuned.setStringNoteModifierForString(4, -1));
    std::size_t compared = 0;
    for (const std::string inst : {"Electric Guitar", "Acoustic Guitar", "Ukulele", "Banjo",
                                   "Bass Guitar", "7-String Guitar", "Mandolin"}) {
        auto& m = w.model(inst);
        const int n = m.numberOfStrings();
        std::vector<int> open;
        for (int s = 0; s < n; ++s) open.push_back(m.actualStringReferenceNote(s));
        for (const auto& scale : scales) {
            const auto intervals = w.context.scaleIntervals(scale);
            ASSERT_TRUE(intervals) << scale;
            // Every mode the interval list allows, all twelve keys, and lowest frets from the nut
            // up to 12.
            for (int mode = 0; mode < int(intervals->size()); ++mode)
                for (int key = 0; key < 12; ++key)
                    for (int lowest : {0, 3, 7, 12}) {
                        const auto mine = m.scalesForScaleTypeWithMode(mode, key, scale, lowest, n);
                        const auto plain =
                            testing::referenceLayout(*intervals, mode, key, lowest, n,
                                                     m.supportedFrets(), m.isABanjo5String(), open);
                        SCOPED_TRACE(inst + " " + scale + " mode " + std::to_string(mode) +
                                     " key " + std::to_string(key) + " lowest fret " +
                                     std::to_string(lowest));
                        ASSERT_EQ(mine.size(), plain.size());
                        for (std::size_t i = 0; i < mine.size(); ++i) {
                            SCOPED_TRACE("entry " + std::to_string(i));
                            ASSERT_EQ(mine[i].isUnion, plain[i].isUnion);
                            ASSERT_EQ(mine[i].rootNotes, plain[i].rootNotes);
                            // keyNote and modeNoteOffet are checked against the inputs, since the
                            // reference does not supply them.
                            ASSERT_EQ(mine[i].keyNote, key);
                            ASSERT_EQ(mine[i].modeNoteOffet,
                                      std::abs((*intervals)[std::size_t(mode)]));
                            ASSERT_EQ(mine[i].strings.size(), plain[i].strings.size());
                            for (std::size_t s = 0; s < mine[i].strings.size(); ++s) {
                                const auto& set = mine[i].strings[s];
                                // The set's iteration order is compared, not just its contents.
                                ASSERT_EQ(std::vector<int>(set.begin(), set.end()),
                                          plain[i].strings[s])
                                    << "string " << s;
                            }
                        }
                        compared += mine.size();
                    }
        }
    }
    // Guards against the loops passing while comparing almost nothing, for example if both sides
    // returned empty lists.
    EXPECT_GT(compared, 100000u);
}

TEST(ScaleLayouts, NothingForUnknownScalesOrModes) {
    testing::InstrumentWorld w;
    auto& m = w.model("Electric Guitar");
    EXPECT_TRUE(m.scalesForScaleType(0, "No Such Scale", 0, 6).empty());
    // Mode index 9 is out of range for Major, and the call with three strings matches the
    // under-four-strings rule above.
    EXPECT_TRUE(m.scalesForScaleTypeWithMode(9, 0, "Major", 0, 6).empty());
    EXPECT_TRUE(m.scalesForScaleType(0, "Major", 0, 3).empty());
}

}  // namespace
}  // namespace doveded
