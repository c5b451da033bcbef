// The MIDI file reader: tracks and their names, the marker language, comments, chords
// recognised from notes, key estimation, and which files it refuses to open.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "midi/b_midi_manager.h"
#include "midi_test_support.h"

namespace doveded {
namespace {

using ::testing::ElementsAre;
using testing::MetaRow;
using testing::metaRows;
using testing::notesOf;
using testing::ReaderFixture;
using testing::TempDir;

// Adds a manager built over the fixture's context. read() serialises a writer, parses the bytes
// under a song name, and reports the manager's last error when no sequence comes back; it may
// return null.
class MidiManagerTest : public ::testing::Test, protected ReaderFixture {
  protected:
    std::shared_ptr<BSequence> read(const MidiFileWriter& w, std::string_view name = "song") {
        const auto bytes = w.bytes();
        auto s = manager.sequenceFromBytes(bytes, name);
        EXPECT_TRUE(s) << manager.lastError();
        return s;
    }

    // ReaderFixture is a base class, so it is built before this member and context() is ready when
    // the manager is constructed.
    BMidiManager manager{context()};
};

// Program 0 on channels 0 and 1 gives the same name twice, so the second gets " 2". Channel 9 is
// named "Drums". Tracks are numbered 0, 1 and 2 in order of those first program changes.
TEST_F(MidiManagerTest, FormatZeroMakesATrackPerChannelAtItsFirstProgramChange) {
    MidiFileWriter w(0, 96);
    auto& t = w.addTrack();
    t.programChange(0, 0, 0).programChange(0, 1, 0).programChange(0, 9, 0);
    t.programChange(96, 0, 5);  // a later change on a channel that has a track makes none
    t.note(0, 96, 0, 60, 100).note(0, 96, 1, 64, 100).note(0, 96, 9, 36, 100);
    t.note(0, 96, 4, 48, 100);  // a channel that never chose a program
    const auto s = read(w);
    ASSERT_TRUE(s);
    EXPECT_THAT(s->trackNames(),
                ElementsAre("Acoustic Grand Piano", "Acoustic Grand Piano 2", "Drums"));
    // Row 1 maps to track 1 because no track is skipped in format 0.
    EXPECT_EQ(s->trackNumberForRow(1), 1);
    std::map<int, std::pair<std::int64_t, std::string>> byChannel;
    // Each channel holds one note here, so the map keeps that note's track.
    for (const BMidiNote* n : notesOf(*s)) byChannel[n->channel()] = {n->track(), n->trackString()};
    EXPECT_EQ(byChannel[0], std::make_pair(std::int64_t{0}, std::string("t0")));
    EXPECT_EQ(byChannel[1], std::make_pair(std::int64_t{1}, std::string("t1")));
    EXPECT_EQ(byChannel[9], std::make_pair(std::int64_t{2}, std::string("t2")));
    // Channel 4 never chose a program, so it gets no track and reports -1.
    EXPECT_EQ(byChannel[4].first, -1);
    // One bit per track index: tracks 0, 1 and 2 give 0b111.
    EXPECT_EQ(s->trackMap(), 0b111u);
}

// The conductor track has no notes and is left out. Program 33 names the bass track and channel 9
// names the drums, even though its program change comes after the note. Unnamed tracks are named
// "Track" plus their index in the file. The last track's own names, one of them the song name
// passed to read, do not become its name.
TEST_F(MidiManagerTest, FormatOneNamesEachTrackThatHasNotes) {
    MidiFileWriter w(1, 480);
    w.addTrack().trackName(0, "Conductor").tempo(0, 100).timeSignature(0, 3, 4);
    w.addTrack().trackName(0, "Lead Guitar").programChange(0, 2, 29).note(0, 480, 2, 64, 90);
    w.addTrack().programChange(0, 3, 33).note(0, 480, 3, 40, 90);  // named by its program
    w.addTrack().note(0, 480, 9, 36, 90).programChange(0, 9, 0);   // percussion
    w.addTrack().note(0, 480, 5, 50, 90);                          // nothing to name it by
    auto& imp = w.addTrack();
    imp.trackName(0, "@IMP markers").trackName(0, "song").note(0, 10, 6, 70, 1);
    const auto s = read(w, "song");
    ASSERT_TRUE(s);
    EXPECT_THAT(s->trackNames(), ElementsAre("Lead Guitar", "Electric Bass (finger)", "Drums",
                                             "Track 4", "Track 5"));
    // Row 0 is file track 1, because the conductor track at index 0 has no row.
    EXPECT_EQ(s->trackNumberForRow(0), 1);
    EXPECT_EQ(s->trackNumberForRow(4), 5);
    for (const BMidiNote* n : notesOf(*s))
        EXPECT_EQ(n->trackString(), "t" + std::to_string(n->track()));

    // Resolution first, then the tempo and the time signature of the conductor track.
    const auto& events = s->sequenceArray();
    ASSERT_GE(events.size(), 3u);
    // The resolution event comes first and carries the file's ticks per quarter.
    const auto& resolution = static_cast<const BTempoEvent&>(*events[0]);
    EXPECT_EQ(resolution.type(), BTempoEvent::kResolution);
    EXPECT_EQ(resolution.PPNQ(), 480);
    EXPECT_EQ(s->PPQN(), 480);
    EXPECT_DOUBLE_EQ(s->BPM(), 100.0);
    // The time signature can sit anywhere among the tempo events, so all of them are scanned.
    bool sawMeter = false;
    for (const BMidiEvent* e : events) {
        if (e->eventType() != BMidiEvent::kTempo) continue;
        const auto& t = static_cast<const BTempoEvent&>(*e);
        if (t.type() != BTempoEvent::kTimeSignature) continue;
        sawMeter = true;
        EXPECT_EQ(t.timeSignatureNumerator(), 3);
        EXPECT_EQ(t.timeSignatureDenominator(), 4);
    }
    EXPECT_TRUE(sawMeter);
}

TEST_F(MidiManagerTest, TimeSignatureBytesBecomeATimeSignatureEvent) {
    MidiFileWriter w(0, 96);
    // The last two arguments are the clocks per click (24) and the thirty-second notes per quarter
    // (8). The event lands at index 1, right after the resolution.
    w.addTrack().timeSignature(0, 6, 8, 24, 8).note(0, 96, 0, 60, 100);
    const auto s = read(w);
    ASSERT_TRUE(s);
    const auto& t = static_cast<const BTempoEvent&>(*s->sequenceArray().at(1));
    ASSERT_EQ(t.type(), BTempoEvent::kTimeSignature);
    EXPECT_EQ(t.timeSignatureNumerator(), 6);
    EXPECT_EQ(t.timeSignatureDenominator(), 8);
    EXPECT_EQ(t.ticksPerQtr(), 24);
    EXPECT_EQ(t.thirtySecondNotesPerBeat(), 8);
}

// The first time-0 scale marker sets the root scale type, and a later time-0 marker only adds a
// scale name. At 384 the first marker records a scale change and a row, while the second at the
// same tick adds a row but no scale name. @IMP_SET_TRANSPOSE sets the root note. Time-0 scale
// markers, short chord markers and plain text leave no row.
TEST_F(MidiManagerTest, MarkerLanguage) {
    MidiFileWriter w(0, 96);
    auto& t = w.addTrack();
    t.text(0, "@IMP_CHORD:m7:Bb");
    t.text(0, "@IMP_PATTERN_SCALE:minor pentatonic:a");
    t.text(0, "@IMP_PATTERN_SCALE:major:c");  // a second time-0 marker: no new root type
    t.text(384, "@IMP_PATTERN_SCALE:minor pentatonic:a");
    t.text(384, "@IMP_PATTERN_SCALE:dorian:d");  // a time already changed: event only
    t.text(400, "@IMP_AUTO_POSITION:3:x");
    t.text(410, "@IMP_SET_TRANSPOSE:F#");
    t.text(420, "@IMP_CHORD:7");  // too few fields
    t.text(430, "plain words");
    t.note(0, 960, 0, 60, 100);
    const auto s = read(w);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->rootScaleType(), "Minor Pentatonic");
    EXPECT_TRUE(s->isMinor());
    EXPECT_EQ(s->scaleNames().at("Minor Pentatonic"), "A");
    EXPECT_EQ(s->scaleNames().at("Major"), "C");
    EXPECT_FALSE(s->scaleNames().count("Dorian"));
    EXPECT_EQ(s->rootNote(), "F♯");
    EXPECT_EQ(manager.scaleChanges(), std::set<std::int64_t>{384});
    // Pattern markers come out title-cased, and note names get their ♭ and ♯ signs.
    EXPECT_THAT(metaRows(*s),
                ElementsAre(MetaRow{0, {"@IMP_CHORD", "m7", "B♭"}},
                            MetaRow{384, {"@Imp_Pattern_Scale", "Minor Pentatonic", "A"}},
                            MetaRow{384, {"@Imp_Pattern_Scale", "Dorian", "D"}},
                            MetaRow{400, {"@IMP_AUTO_POSITION", "3", "x"}},
                            MetaRow{410, {"@IMP_SET_TRANSPOSE", "F♯"}}));
}

TEST_F(MidiManagerTest, CommentsRunFromTheirMarkerToTheNextKeySignature) {
    MidiFileWriter w(0, 96);
    auto& t = w.addTrack();
    // <CRLF> becomes a newline. "Bye:abc" loses its "c", so the buffer ends "Bye:ab" and is cut at
    // that colon, leaving "Bye".
    t.text(0, "@IMP_COMMENTS Hello<CRLF>World!!!");
    t.text(0, "@IMP_AUTO_POSITION:1");  // collected as text, not a marker
    t.text(0, "Bye:abc");
    t.keySignature(0, 0, false);
    t.note(0, 96, 0, 60, 100);
    auto s = read(w);
    ASSERT_TRUE(s);
    // The marker text and each text collected after it lose their last character; the
    // finished buffer ends at a ":" three characters before its end.
    EXPECT_EQ(manager.metadata().at("comments"), "Hello\nWorld!!@IMP_AUTO_POSITION:Bye");
    EXPECT_TRUE(metaRows(*s).empty());

    MidiFileWriter plain(0, 96);
    plain.addTrack()
        .text(0, "@IMP_COMMENTS Hello<CRLF>World!!!")
        .keySignature(0, 0, false)
        .text(10, "@IMP_AUTO_POSITION:1")
        .note(0, 96, 0, 60, 100);
    // Clearing means a value left by the first read cannot pass the second check.
    manager.metadata().clear();
    s = read(plain);
    // Without a ":" near its end the buffer loses its last two characters.
    EXPECT_EQ(manager.metadata().at("comments"), "Hello\nWorld");
    // The marker at tick 10 comes after the key signature, so it becomes a row instead of comment
    // text.
    EXPECT_EQ(metaRows(*s).size(), 1u);  // collection ended with the key signature
}

TEST_F(MidiManagerTest, ChordsOfThreeOrMoreNotesAreRecognisedWhereTheyStart) {
    MidiFileWriter w(1, 96);
    auto& t = w.addTrack();
    // C, E and G make C major, and A, C, E and G make A minor 7.
    for (int n : {48, 52, 55}) t.note(0, 384, 0, n, 90);         // C major
    for (int n : {45, 48, 52, 55}) t.note(384, 384, 0, n, 90);   // A minor 7
    for (int n : {50, 53}) t.note(768, 384, 0, n, 90);           // two notes: no chord
    for (int n : {43, 47, 50, 53}) t.note(1152, 384, 0, n, 90);  // G7, the last group
    // Three drum notes at 1152 would make a group of three on their own, yet they add no chord and
    // do not change the G7.
    w.addTrack().note(1152, 10, 9, 36, 100).note(1152, 10, 9, 38, 100).note(1152, 10, 9, 42, 100);
    const auto s = read(w);
    ASSERT_TRUE(s);
    EXPECT_THAT(metaRows(*s), ElementsAre(MetaRow{0, {"@IMP_CHORD", "maj", "C"}},
                                          MetaRow{384, {"@IMP_CHORD", "m7", "A"}},
                                          MetaRow{1152, {"@IMP_CHORD", "7", "G"}}));
}

TEST_F(MidiManagerTest, FretlightFilesAreReadWithoutAnalysis) {
    TempDir songs;
    MidiFileWriter w(0, 96);
    auto& t = w.addTrack();
    for (int n : {48, 52, 55}) t.note(0, 96, 0, n, 90);
    ASSERT_FALSE(w.write(songs / "lesson.fli"));
    // The reader's built-in song folder is songs. Files with the .fli extension set fretlightFile,
    // and then no chords are recognised and no notes are counted.
    BMidiManager reader(context(&songs));
    const auto s = reader.processMidiFile("/Rozazidevi/", "lesson", "fli");
    ASSERT_TRUE(s) << reader.lastError();
    EXPECT_TRUE(reader.fretlightFile());
    EXPECT_EQ(notesOf(*s).size(), 3u);
    EXPECT_TRUE(metaRows(*s).empty());
    EXPECT_EQ(reader.noteCount(), (std::array<std::int64_t, 12>{}));
}

// Equal time on each white key (and percussion that must not count): C major, A minor next.
TEST_F(MidiManagerTest, KeyEstimationFindsCMajorWithAMinorRunnerUp) {
    MidiFileWriter w(0, 96);
    auto& t = w.addTrack();
    std::int64_t tick = 0;
    for (int n : {60, 62, 64, 65, 67, 69, 71}) {
        t.note(tick, 96, 0, n, 90);
        tick += 96;
    }
    // A note on channel 9 falls in pitch class 6, but drum notes add nothing to the durations or
    // counts.
    t.note(0, 5000, 9, 42, 90);  // F♯ on the drum channel: ignored
    auto s = read(w);
    ASSERT_TRUE(s);
    EXPECT_EQ(manager.noteDuration()[6], 0);
    EXPECT_EQ(manager.noteCount()[0], 1);
    const auto ranking = manager.rankKeys();
    // Twelve tonics, each major and minor, make 24 ranked keys. A minor shares C major's notes, so
    // it ranks second.
    ASSERT_EQ(ranking.size(), 24u);
    EXPECT_EQ(ranking[0].tonic, 0);
    EXPECT_FALSE(ranking[0].minor);
    EXPECT_EQ(ranking[1].tonic, 9);
    EXPECT_TRUE(ranking[1].minor);

    // The call returns the tonic's name and also sets the root scale type, the root note, the
    // estimated scale type and the key state.
    EXPECT_EQ(manager.determineScaleAndKey(*s), "C");
    EXPECT_EQ(s->rootScaleType(), "Major");
    EXPECT_EQ(s->rootNote(), "C");
    EXPECT_EQ(s->estimatedScaleType(), "Major");
    EXPECT_EQ(keyState.scaleType(), "Major");
}

TEST_F(MidiManagerTest, KeyEstimationOfAMinorTuneNamesItsTonic) {
    // A natural minor with weight on A, C and E.
    MidiFileWriter w(0, 96);
    auto& t = w.addTrack();
    std::int64_t tick = 0;
    // A gets 400 ticks, C 250 and E 300, against 100 to 120 for the other notes. The weight on A,
    // C and E decides for A minor over C major.
    for (auto [n, d] : std::vector<std::pair<int, int>>{
             {57, 400}, {59, 100}, {60, 250}, {62, 120}, {64, 300}, {65, 100}, {67, 100}}) {
        t.note(tick, d, 0, n, 90);
        tick += d;
    }
    auto s = read(w);
    ASSERT_TRUE(s);
    EXPECT_EQ(manager.determineScaleAndKey(*s), "A");
    EXPECT_EQ(s->rootScaleType(), "Minor");
    EXPECT_TRUE(s->isMinor());
}

TEST_F(MidiManagerTest, KeyEstimationWithoutNotesFallsBackToCMajor) {
    MidiFileWriter w(0, 96);
    // Only a drum-channel note is present, so no pitch class has time and the estimate falls back
    // to C major.
    w.addTrack().note(0, 96, 9, 36, 100);
    auto s = read(w);
    ASSERT_TRUE(s);
    EXPECT_EQ(manager.determineScaleAndKey(*s), "C");
    EXPECT_EQ(s->rootScaleType(), "Major");
}

class MidiManagerFilesTest : public MidiManagerTest {
  protected:
    // Runs after construction and writes the same one-note file into all three folders. write
    // reports no error on success.
    void SetUp() override {
        MidiFileWriter w(0, 96);
        w.addTrack().note(0, 96, 0, 60, 100);
        ASSERT_FALSE(w.write(songs / "blues.mid"));
        ASSERT_FALSE(w.write(inbox / "shared.mid"));
        ASSERT_FALSE(w.write(elsewhere / "secret.mid"));
    }
    // These are declared before the reader, so they exist when the reader's context takes their
    // addresses.
    TempDir songs, inbox, elsewhere;
    BMidiManager reader{context(&songs, &inbox)};
};

TEST_F(MidiManagerFilesTest, OpensBuiltInAndInboxSongsByName) {
    EXPECT_TRUE(reader.processMidiFile("/Rozazidevi/", "blues", "mid"));
    EXPECT_FALSE(reader.fretlightFile());
    EXPECT_TRUE(reader.processMidiFile("/Inbox/", "shared", "mid"));
    // blues.mid exists only among the built-in songs, and each folder name reaches only its own
    // folder.
    EXPECT_FALSE(reader.processMidiFile("/Inbox/", "blues", "mid"));  // not in the inbox
    EXPECT_NE(reader.lastError().find("no such file"), std::string::npos);
    // A full path with a name opens a file from any folder.
    EXPECT_TRUE(reader.processMidiFile(elsewhere / "secret.mid", "secret"));  // the user's pick
}

TEST_F(MidiManagerFilesTest, NamesThatCouldReachAnotherFolderAreRefused) {
    std::filesystem::create_symlink(elsewhere / "secret.mid", songs / "link.mid");
    std::filesystem::create_directory(songs / "sub");
    MidiFileWriter w(0, 96);
    w.addTrack().note(0, 96, 0, 60, 100);
    ASSERT_FALSE(w.write(songs / "sub" / "deep.mid"));
    // Built from the other folder's own name, this name climbs out of songs with "..".
    const std::string outside = "../" + elsewhere.path().filename().string() + "/secret";
    struct Case {
        const char* folder;
        std::string name;
        std::string extension;
    };
    for (const Case& c : std::vector<Case>{{"/Rozazidevi/", outside, "mid"},
                                           {"/Inbox/", "../shared", "mid"},
                                           {"/Rozazidevi/", "sub/deep", "mid"},
                                           {"/Rozazidevi/", "sub\\deep", "mid"},
                                           {"/Rozazidevi/", "blues", "mid/../../x"},
                                           {"/Rozazidevi/", "..", ""},
                                           {"/Rozazidevi/", "", "mid"},
                                           {"/Rozazidevi/", "link", "mid"}}) {
        // Each case gets its own capture, so a message logged by an earlier case cannot satisfy
        // the check.
        testing::LogCapture log;
        EXPECT_FALSE(reader.processMidiFile(c.folder, c.name, c.extension))
            << c.name << "." << c.extension;
        EXPECT_TRUE(log.contains("Unable to open MIDI file")) << c.name;
    }
    // A link that stays inside the folder is fine.
    std::filesystem::create_symlink(songs / "blues.mid", songs / "alias.mid");
    // alias.mid resolves to blues.mid in the same folder.
    EXPECT_TRUE(reader.processMidiFile("/Rozazidevi/", "alias", "mid"));
}

TEST_F(MidiManagerFilesTest, DamagedFilesGiveNoSequenceAndSayWhyInTheLog) {
    testing::writeFile(songs / "empty.mid", "");
    testing::writeFile(songs / "text.mid", "This is not a MIDI file at all.");
    auto bytes = MidiFileWriter(0, 96).bytes();
    // Ten bytes stop inside the 14-byte header.
    testing::writeFile(songs / "cut.mid", std::string(bytes.begin(), bytes.end()).substr(0, 10));
    for (const char* name : {"empty", "text", "cut"}) {
        testing::LogCapture log;
        EXPECT_FALSE(reader.processMidiFile("/Rozazidevi/", name, "mid")) << name;
        EXPECT_FALSE(reader.lastError().empty()) << name;
        EXPECT_TRUE(log.contains("Unable to open MIDI file")) << name;
        EXPECT_TRUE(log.contains(reader.lastError())) << name;
        // A failed open leaves no sequence behind.
        EXPECT_EQ(reader.getNativeSequence(), nullptr);
    }
}

TEST(MidiManagerText, HelpersSpellNotesAndTitles) {
    EXPECT_EQ(BMidiManager::fixNoteString("Bb"), "B♭");
    EXPECT_EQ(BMidiManager::fixNoteString("C#m7"), "C♯m7");
    // Each word after a space, ":" or "_" starts with a capital and the rest is lowered, so "IMP"
    // becomes "Imp".
    EXPECT_EQ(BMidiManager::titleCase("@IMP_PATTERN_SCALE:minor pentatonic:a"),
              "@Imp_Pattern_Scale:Minor Pentatonic:A");
    const auto bytes = testing::bytesOf({'a', 'b', 'c', 'd'});
    // The expectations read the arguments as an end and a start: "abcd" from 1 up to 3 gives "bc",
    // an end past the size is clamped (from 2 gives "cd"), and a start past the end gives "".
    EXPECT_EQ(BMidiManager::stringFromCharArray(bytes, 3, 1), "bc");
    EXPECT_EQ(BMidiManager::stringFromCharArray(bytes, 99, 2), "cd");
    EXPECT_EQ(BMidiManager::stringFromCharArray(bytes, 1, 3), "");
}

}  // namespace
}  // namespace doveded
