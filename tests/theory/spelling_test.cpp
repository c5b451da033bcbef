// Notes written as musicians write them: one letter per degree in keys, scales and chords, the
// keys players write in, and chords named from the notes that sound.
#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/test_support.h"
#include "theory/chord_recogniser.h"
#include "theory/key_memory_settings.h"
#include "theory/key_state.h"
#include "theory/key_theory.h"
#include "theory/notes.h"
#include "theory/resource_files.h"
#include "theory/spelling.h"
#include "theory/theory_resources.h"

namespace doveded {
namespace {

using Texts = std::vector<std::string>;

std::string join(const Texts& parts) {
    std::string out;
    for (const auto& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

TEST(SpelledNote, ReadsAndWritesLettersWithUpToTwoAccidentals) {
    struct Case {
        const char* text;
        int letter, accidental, pitchClass;
        const char* written;
    };
    const Case cases[] = {
        {"C", 0, 0, 0, "C"},     {"C♭", 0, -1, 11, "C♭"}, {"E♯", 2, 1, 5, "E♯"},
        {"F𝄪", 3, 2, 7, "F𝄪"},   {"B𝄫", 6, -2, 9, "B𝄫"},  {"B♭♭", 6, -2, 9, "B𝄫"},
        {"Bb", 6, -1, 10, "B♭"}, {"c#", 0, 1, 1, "C♯"},   {"F♭", 3, -1, 4, "F♭"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto note = parseSpelledNote(c.text);
        ASSERT_TRUE(note.has_value());
        EXPECT_EQ(note->letter, c.letter);
        EXPECT_EQ(note->accidental, c.accidental);
        EXPECT_EQ(note->pitchClass(), c.pitchClass);
        EXPECT_EQ(note->name(), c.written);
    }
    for (const char* bad : {"", "H", "C♯♯♯", "C m", "Cm", "♯C"})
        EXPECT_FALSE(parseSpelledNote(bad).has_value()) << bad;
}

class ShippedSpelling : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!std::filesystem::exists(
                resourceFilePath(testing::resourcesFolder(), "ChordDefinitionsBasic")))
            GTEST_SKIP() << "no theory resources in " << testing::resourcesFolder();
    }

    // The notes of a scale or chord type on a written root.
    static Texts notesOn(const ChordDefinition& definition, const std::string& root) {
        Texts names;
        const auto tonic = parseSpelledNote(root);
        for (int i = 0; i < definition.count(); ++i)
            names.push_back(definition.realNoteName(i, *tonic).value_or("?"));
        return names;
    }

    // True when each note is written on its degree's letter (root letter + degree - 1) and
    // sounds the element's pitch.
    static bool spelledByDegree(const ChordDefinition& definition, const std::string& root,
                                const Texts& names) {
        const auto tonic = parseSpelledNote(root);
        if (!tonic || names.size() != static_cast<std::size_t>(definition.count())) return false;
        for (int i = 0; i < definition.count(); ++i) {
            const auto note = parseSpelledNote(names[static_cast<std::size_t>(i)]);
            const int v = definition.noteArray()[static_cast<std::size_t>(i)];
            const int degree =
                degreeOfValue(v, definition.noteTypeArray()[static_cast<std::size_t>(i)]);
            if (!note || degree == 0) return false;
            if (note->letter != (tonic->letter + degree - 1) % 7) return false;
            if (note->pitchClass() != mod12(tonic->pitchClass() + std::abs(v) - 1)) return false;
        }
        return true;
    }

    TheoryResources resources_{testing::resourcesFolder()};
};

TEST_F(ShippedSpelling, EveryScaleAndModeInEveryWrittenKeyNamesEachLetterOnce) {
    const char* scales[] = {"Major",  "Minor",    "Harmonic Minor", "Melodic Minor", "Dorian",
                            "Phrygian", "Lydian", "Mixolydian",     "Locrian"};
    std::set<std::string> keys;
    for (bool minor : {false, true})
        for (const auto& k : writtenKeyNames(minor)) keys.insert(k);
    ASSERT_EQ(keys.size(), 18u);  // 15 major and 15 minor tonics, 12 of them shared
    for (const char* scale : scales) {
        const auto definition = resources_.getScaleDefinition(scale);
        ASSERT_NE(definition, nullptr) << scale;
        for (const auto& key : keys) {
            SCOPED_TRACE(std::string(scale) + " on " + key);
            const Texts names = notesOn(*definition, key);
            std::set<int> letters;
            for (const auto& n : names) letters.insert(parseSpelledNote(n)->letter);
            EXPECT_EQ(letters.size(), 7u) << join(names);
            EXPECT_TRUE(spelledByDegree(*definition, key, names)) << join(names);
        }
    }
}

// The scale notes as the key screens and the command line show them, with the key state set
// as the user would set it (the minor flag on for minor scales).
TEST_F(ShippedSpelling, ScaleNotesOfTheKeysPlayersAskAbout) {
    struct Case {
        const char* key;
        const char* scale;
        const char* notes;
    };
    const Case cases[] = {
        {"A", "Harmonic Minor", "A B C D E F G♯"},
        {"D", "Harmonic Minor", "D E F G A B♭ C♯"},
        {"D", "Melodic Minor", "D E F G A B C♯"},
        {"F♯", "Major", "F♯ G♯ A♯ B C♯ D♯ E♯"},
        {"E♭", "Minor", "E♭ F G♭ A♭ B♭ C♭ D♭"},
        {"C♭", "Major", "C♭ D♭ E♭ F♭ G♭ A♭ B♭"},
        {"A♯", "Minor", "A♯ B♯ C♯ D♯ E♯ F♯ G♯"},
        {"G♯", "Harmonic Minor", "G♯ A♯ B C♯ D♯ E F𝄪"},
        {"G", "Minor", "G A B♭ C D E♭ F"},
        {"C♯", "Lydian", "C♯ D♯ E♯ F𝄪 G♯ A♯ B♯"},
        {"B♭", "Locrian", "B♭ C♭ D♭ E♭ F♭ G♭ A♭"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.scale);
        KeyMemorySettings settings(c.key, c.scale);
        KeyState state(settings);
        state.restore();
        state.setScaleType(c.scale);
        KeyTheory theory(resources_, state);
        Texts notes;
        for (const auto& text : theory.scaleNotesOfKey(c.key, c.scale))
            notes.push_back(text.substr(text.find('(') + 1, text.size() - text.find('(') - 2));
        EXPECT_EQ(join(notes), c.notes);
        EXPECT_EQ(state.currentKey(), c.key);
    }
    // The minor flag picks no spelling: A major stays A major while a minor type is current.
    KeyMemorySettings settings("A", "Minor");
    KeyState state(settings);
    state.setScaleType("Minor");
    KeyTheory theory(resources_, state);
    EXPECT_EQ(join(theory.notesOfMajorKey("A")), "A B C♯ D E F♯ G♯");
}

TEST_F(ShippedSpelling, DegreeChordsAndFollowUpsAreWrittenInTheKey) {
    KeyMemorySettings settings("A", "Harmonic Minor");
    KeyState state(settings);
    state.setScaleType("Harmonic Minor");
    KeyTheory theory(resources_, state);
    // The leading tone is raised, never lowered.
    EXPECT_EQ(theory.noteOfScale("Harmonic Minor", 7, 0, 9), "G♯");
    state.setCurrentKey("D");
    EXPECT_EQ(theory.noteOfScale("Harmonic Minor", 7, 0, 2), "C♯");
    EXPECT_EQ(theory.noteOfScale("Minor", 3, 0, 2), "F");
    state.setScaleType("Major");
    state.setCurrentKey("F♯");
    EXPECT_EQ(theory.noteOfScale("Major", 7, 0, 6), "E♯");
    state.setCurrentKey("G♭");
    EXPECT_EQ(theory.noteOfScale("Major", 4, 0, 6), "C♭");
    EXPECT_EQ(theory.noteOfScale("Major", -7, 0, 6), "F♭");  // the lowered seventh
    EXPECT_EQ(theory.noteOfScale("Major", 1, 1, 6), "A♭");  // the root of its second mode
    // A borrowed chord is written from the key: the ♭VI of D major is B♭, not A♯.
    state.setCurrentKey("D");
    const auto next = theory.nextLogicalChordsOfScale("Major", 2, 9);
    EXPECT_NE(std::find(next.begin(), next.end(), "B♭ Major"), next.end());
    // Selected notes in a key: D minor's leading tone and sixth, E♭'s fourth and lowered sixth.
    state.setScaleType("Minor");
    EXPECT_EQ(theory.selectedNoteText(std::vector<int>{61, 70}), " C♯   B♭  ");
    state.setCurrentKey("E♭");
    EXPECT_EQ(theory.selectedNoteText(std::vector<int>{68, 59}), " A♭   C♭  ");
}

TEST_F(ShippedSpelling, ChordsInSharpAndFlatKeys) {
    struct Case {
        const char* type;
        const char* root;
        const char* notes;
    };
    const Case cases[] = {
        {"Diminished 7", "C", "C E♭ G♭ B𝄫"},
        {"Diminished 7", "G♯", "G♯ B D F"},
        {"Diminished 7", "C♯", "C♯ E G B♭"},
        {"Diminished 7", "E♭", "E♭ G♭ B𝄫 D𝄫"},
        {"7 Sharp 9", "E", "E G♯ B D F𝄪"},
        {"7 Flat 9", "A", "A C♯ E G B♭"},
        {"7 Sharp 5 Flat 9", "B♭", "B♭ D F♯ A♭ C♭"},
        {"7 Flat 9 Sharp 11", "D", "D F♯ A C E♭ G♯"},
        {"13", "F♯", "F♯ A♯ C♯ E G♯ B D♯"},
        {"9 Sharp 11", "D♭", "D♭ F A♭ C♭ E♭ G"},
        {"Minor 7 Flat 5", "G♯", "G♯ B D F♯"},
        {"Augmented 7", "C♯", "C♯ E♯ G𝄪 B"},
        {"Major 7", "C♭", "C♭ E♭ G♭ B♭"},
        {"Minor 9", "E♭", "E♭ G♭ B♭ D♭ F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " on " + c.root);
        const auto definition = resources_.getChordTypeDefinition(c.type);
        ASSERT_NE(definition, nullptr);
        const Texts names = notesOn(*definition, c.root);
        EXPECT_EQ(join(names), c.notes);
        EXPECT_TRUE(spelledByDegree(*definition, c.root, names));
    }
}

// Every chord and scale type of both tables on every written root: each element sounds its
// pitch and sits on its degree's letter, unless that letter would need more than two
// accidentals (a ♭♭7 on C♭), where the plain name of the pitch stands in.
TEST_F(ShippedSpelling, EveryChordAndScaleTypeIsWrittenOnItsDegreesInEveryKey) {
    std::set<std::string> roots;
    for (bool minor : {false, true})
        for (const auto& k : writtenKeyNames(minor)) roots.insert(k);
    std::vector<std::shared_ptr<const ChordDefinition>> definitions;
    const auto gather = [&](const auto& set) {
        for (const auto& [name, definition] : set) definitions.push_back(definition);
    };
    gather(resources_.chordTypeDefinitionsBasicRaw());
    gather(resources_.chordTypeDefinitionsAdvancedRaw());
    gather(resources_.scaleIntervalsBasicRaw());
    gather(resources_.scaleIntervalsAdvancedRaw());
    ASSERT_GE(definitions.size(), 250u);
    for (const auto& definition : definitions) {
        for (const auto& root : roots) {
            SCOPED_TRACE(definition->name() + " on " + root);
            const auto tonic = *parseSpelledNote(root);
            const Texts names = notesOn(*definition, root);
            for (int i = 0; i < definition->count(); ++i) {
                const auto at = static_cast<std::size_t>(i);
                const int v = definition->noteArray()[at];
                const int degree = degreeOfValue(v, definition->noteTypeArray()[at]);
                ASSERT_NE(degree, 0) << definition->rawNoteTypeArray()[at];
                const auto note = parseSpelledNote(names[at]);
                ASSERT_TRUE(note.has_value()) << names[at];
                const int pc = mod12(tonic.pitchClass() + std::abs(v) - 1);
                EXPECT_EQ(note->pitchClass(), pc) << join(names);
                const int letter = (tonic.letter + degree - 1) % 7;
                const SpelledNote onLetter{letter, 0};
                const int needed = (pc - onLetter.pitchClass() + 18) % 12 - 6;
                if (std::abs(needed) <= 2) {
                    EXPECT_EQ(note->letter, letter) << join(names);
                }
            }
        }
    }
}

// The measure the spelling is judged by: 120 scales and chords in the keys players use. For
// each written major key its scale, major seventh, dominant seventh and ninth; for each
// written minor key its natural, harmonic and melodic scales and the diminished seventh on
// its leading tone.
TEST_F(ShippedSpelling, OneHundredTwentyScalesAndChordsInTheKeysPlayersUse) {
    struct Item {
        std::shared_ptr<const ChordDefinition> definition;
        std::string root;
    };
    std::vector<Item> items;
    for (const auto& key : writtenKeyNames(false)) {
        items.push_back({resources_.getScaleDefinition("Major"), key});
        for (const char* chord : {"Major 7", "7", "9"})
            items.push_back({resources_.getChordTypeDefinition(chord), key});
    }
    for (const auto& key : writtenKeyNames(true)) {
        for (const char* scale : {"Minor", "Harmonic Minor", "Melodic Minor"})
            items.push_back({resources_.getScaleDefinition(scale), key});
        const auto leadingTone = spellDegree(*parseSpelledNote(key), 7, 11);
        items.push_back({resources_.getChordTypeDefinition("Diminished 7"), leadingTone.name()});
    }
    ASSERT_EQ(items.size(), 120u);
    int byDegree = 0, byTables = 0;
    for (const auto& item : items) {
        ASSERT_NE(item.definition, nullptr);
        const Texts names = notesOn(*item.definition, item.root);
        const bool right = spelledByDegree(*item.definition, item.root, names);
        EXPECT_TRUE(right) << item.definition->name() << " on " << item.root << ": "
                           << join(names);
        byDegree += right;
        // For comparison, what the twelve-name tables give: the flat-key rule (with the minor
        // flag of the scale or chord) picks the table, a sharp element in a flat key and a flat
        // one in a sharp key take their own; a key the tables cannot name (C♭) is wrong.
        const bool minor = item.definition->name().find("Minor") != std::string::npos;
        const bool flat = checkKeyIsFlat(item.root, minor);
        const bool named = utf8Length(item.root) == 1 ||
                           tableSpelling(parseSpelledNote(item.root)->pitchClass(), flat).name() ==
                               item.root ||
                           tableSpelling(parseSpelledNote(item.root)->pitchClass(), !flat).name() ==
                               item.root;
        Texts tables;
        for (int i = 0; i < item.definition->count(); ++i) {
            const auto at = static_cast<std::size_t>(i);
            const int v = item.definition->noteArray()[at];
            const int accidental = item.definition->noteTypeArray()[at];
            const bool sharp = flat ? accidental == 1 : accidental >= 0;
            tables.push_back(
                tableSpelling(parseSpelledNote(item.root)->pitchClass() + std::abs(v) - 1, !sharp)
                    .name());
        }
        byTables += named && spelledByDegree(*item.definition, item.root, tables);
    }
    std::cout << "[ figure   ] spelled by degree " << byDegree << "/120, by the name tables "
              << byTables << "/120\n";
    EXPECT_EQ(byDegree, 120);
}

TEST_F(ShippedSpelling, WrittenKeysAndKeysKeptUnderOldNames) {
    EXPECT_EQ(join(writtenKeyNames(false)), "C C♯ D♭ D E♭ E F F♯ G♭ G A♭ A B♭ B C♭");
    EXPECT_EQ(join(writtenKeyNames(true)), "C C♯ D D♯ E♭ E F F♯ G G♯ A♭ A A♯ B♭ B");
    struct Case {
        const char* stored;
        const char* scale;
        const char* loaded;
    };
    const Case cases[] = {
        {"D♯", "Major", "E♭"}, {"G♯", "Major", "A♭"}, {"A♯", "Major 7", "B♭"},
        {"D♯", "Minor", "D♯"}, {"D♭", "Minor", "C♯"}, {"G♭", "Minor 7", "F♯"},
        {"C♭", "Minor", "B"},  {"C♭", "Major", "C♭"}, {"E♯", "Major", "F"},
        {"F♯", "Major", "F♯"}, {"", "Major", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + " " + c.scale);
        KeyMemorySettings settings(c.stored, c.scale);
        KeyState lazily(settings);
        EXPECT_EQ(lazily.currentKey(), c.loaded);
        KeyState restored(settings);
        restored.restore();
        EXPECT_EQ(restored.currentKey(), c.loaded);
        EXPECT_EQ(settings.key(), c.stored);  // loading rewrites nothing
    }
    // Changing the mode moves a key that is not written in it to its written name, stored.
    KeyMemorySettings settings("D♭", "Major");
    KeyState state(settings);
    state.setScaleType("Minor");
    EXPECT_EQ(state.currentKey(), "C♯");
    EXPECT_EQ(settings.key(), "C♯");
    state.setCurrentKey("G♯");
    state.setScaleType("Major");
    EXPECT_EQ(state.currentKey(), "A♭");
    EXPECT_EQ(settings.key(), "A♭");
    state.setScaleType("Dorian");  // written in both: unchanged
    EXPECT_EQ(state.currentKey(), "A♭");
    // Chord types move the root the same way: D♭ minor is written C♯ minor.
    state.setCurrentKey("D♭");
    state.setChordType("Minor 7");
    EXPECT_EQ(state.currentKey(), "C♯");
    state.setCurrentKey("A♯");
    state.setChordType("7");
    EXPECT_EQ(state.currentKey(), "B♭");
    EXPECT_EQ(settings.key(), "B♭");
    // Keys the old lists lacked are understood.
    EXPECT_EQ(resources_.noteNumberForString("C♭"), 11);
    EXPECT_EQ(resources_.noteNumberForString("E♯"), 5);
    EXPECT_EQ(resources_.noteNumberForString("Cb"), std::nullopt);
}


// Recognition of the notes as they sound: every inversion named with its root.
class ShippedInversions : public ShippedSpelling {
  protected:
    std::optional<std::vector<ChordRecord>> recognise(const std::vector<int>& notes,
                                                      const std::string& key) {
        if (!recogniser_)
            recogniser_ = std::make_unique<ChordRecogniser>(ChordRecogniser::fromResources(resources_));
        KeyMemorySettings settings(key);
        KeyState state(settings);
        state.restore();
        return recogniser_->chordRecogniser(notes, RecognitionKey::current(resources_, state));
    }
    // The pitch class of a reading's root ("E/G " gives E's).
    static int rootOf(const ChordRecord& record) {
        return parseSpelledNote(record.key.substr(0, record.key.find('/')))->pitchClass();
    }
    std::unique_ptr<ChordRecogniser> recogniser_;
};

TEST_F(ShippedInversions, InversionsWhoseRootIsAHigherNoteAreNamedOverTheBass) {
    auto first = [&](const std::vector<int>& notes, const std::string& key) {
        const auto records = recognise(notes, key);
        return records ? records->front().key + "|" + records->front().modifier : "";
    };
    EXPECT_EQ(first({55, 59, 64}, "C"), "E/G |Minor");  // G B E
    EXPECT_EQ(first({48, 52, 57}, "C"), "A/C |Minor");  // C E A
    EXPECT_EQ(first({47, 50, 55}, "G"), "G/B |Major");  // B D G, found by the key note as before
    // Named in the key: D minor's leading-tone chord over its third.
    EXPECT_EQ(first({52, 55, 61}, "D"), "C♯/E |Diminished");
}

TEST_F(ShippedInversions, EveryInversionOfEveryTriadAndSeventhIsNamedWithItsRoot) {
    // Triads in any key; sevenths in their own key, where the second reading re-roots on the
    // key note (elsewhere a second reading may find another chord type first, and keeps it).
    // Types whose inversions are other chords of the same type (augmented, diminished
    // seventh) or another type's root position (a sixth is a minor seventh inverted, a sus4
    // a sus2) name a different root by right, and are left out.
    struct Type {
        const char* name;
        bool inItsOwnKey;
    };
    const Type types[] = {{"Major", false},  {"Minor", false},   {"Diminished", false},
                          {"7", true},       {"Major 7", true},  {"Minor 7", true},
                          {"Minor 7 Flat 5", true}, {"Minor Major 7", true}};
    for (const auto& type : types) {
        const auto definition = resources_.getChordTypeDefinition(type.name);
        ASSERT_NE(definition, nullptr) << type.name;
        std::vector<int> tones;
        for (int v : definition->noteArray()) tones.push_back(std::abs(v) - 1);
        for (int root = 0; root < 12; ++root) {
            const std::string key =
                type.inItsOwnKey ? tableSpelling(root, false).name() : std::string("C");
            for (std::size_t inversion = 0; inversion < tones.size(); ++inversion) {
                // Close position from the inversion's bass upward.
                std::vector<int> notes;
                for (std::size_t k = 0; k < tones.size(); ++k) {
                    const std::size_t j = (inversion + k) % tones.size();
                    notes.push_back(48 + root + tones[j] + (j < inversion ? 12 : 0));
                }
                SCOPED_TRACE(std::string(type.name) + " root " + std::to_string(root) +
                             " inversion " + std::to_string(inversion) + " key " + key);
                const auto records = recognise(notes, key);
                ASSERT_TRUE(records.has_value());
                std::string all;
                for (const auto& r : *records) all += r.key + "|" + r.modifier + "; ";
                EXPECT_TRUE(std::any_of(records->begin(), records->end(),
                                        [&](const ChordRecord& r) {
                                            return r.modifier == type.name && rootOf(r) == root;
                                        }))
                    << all;
            }
        }
    }
}

// The measure recognition is judged by: 300 common voicings (triads, sevenths, sixths and
// ninths on every root, a third of them inverted, in C); each must be named as a chord.
TEST_F(ShippedInversions, ThreeHundredCommonVoicings) {
    struct Voicing {
        const char* type;
        std::vector<int> semitones;  // above the root, lowest first
    };
    const Voicing voicings[] = {
        {"Major", {0, 4, 7}},          {"Major", {0, 7, 12, 16}},   {"Minor", {0, 3, 7}},
        {"Minor", {0, 7, 12, 15}},     {"Diminished", {0, 3, 6}},   {"7", {0, 4, 7, 10}},
        {"7", {0, 7, 10, 16}},         {"Major 7", {0, 4, 7, 11}},  {"Major 7", {0, 7, 11, 16}},
        {"Minor 7", {0, 3, 7, 10}},    {"Minor 7", {0, 7, 10, 15}}, {"Minor 7 Flat 5", {0, 3, 6, 10}},
        {"Major 6", {0, 4, 7, 9}},     {"Minor 6", {0, 3, 7, 9}},   {"9", {0, 4, 10, 14}},
        {"Major 9", {0, 4, 11, 14}},   {"Minor 9", {0, 3, 10, 14}},
        // Inverted: the bass is the third, fifth or seventh.
        {"Major", {4, 7, 12}},         {"Major", {7, 12, 16}},      {"Minor", {3, 7, 12}},
        {"Minor", {7, 12, 15}},        {"7", {4, 7, 10, 12}},       {"Minor 7", {3, 7, 10, 12}},
        {"Major 7", {4, 7, 11, 12}},   {"7", {10, 12, 16, 19}},
    };
    int named = 0, first = 0, unnamed = 0, total = 0;
    for (const auto& v : voicings) {
        for (int root = 0; root < 12; ++root) {
            std::vector<int> notes;
            for (int s : v.semitones) notes.push_back(48 + root + s);
            const auto records = recognise(notes, "C");
            ASSERT_TRUE(records.has_value());
            ++total;
            named += std::any_of(records->begin(), records->end(), [&](const ChordRecord& r) {
                return r.modifier == v.type && rootOf(r) == root;
            });
            first += records->front().type.empty() && rootOf(records->front()) == root;
            unnamed += records->front().type == "rooted Chord";
        }
    }
    ASSERT_EQ(total, 300);
    std::cout << "[ figure   ] root and type named in " << named << "/300 voicings, by the first"
              << " reading in " << first << "/300\n";
    // Every one of them is named as some chord: none is left as a bare "rooted Chord".
    EXPECT_EQ(unnamed, 0);
}

}  // namespace
}  // namespace doveded
