// The Standard MIDI File reader: what it delivers from well-formed files and how it refuses
// the rest.
#include "midi/midi_file.h"

#include <gtest/gtest.h>

#include "midi/midi_file_writer.h"
#include "midi_test_support.h"

namespace doveded {
namespace {

using testing::append;
using testing::bytesOf;
using testing::rawFile;

// Parses the bytes and, when no file comes back, records a test failure carrying the parser's own
// error text, then throws so the calling test stops there instead of dereferencing an empty
// result. On success the file is moved out of the result.
MidiFile parsed(const std::vector<std::uint8_t>& bytes) {
    auto result = MidiFile::parse(std::span<const std::uint8_t>(bytes));
    EXPECT_TRUE(result.file) << result.error;
    if (!result.file) throw std::runtime_error(result.error);
    return std::move(*result.file);
}

// Keeps only the Note events of a track, in track order, so tests can index notes without counting
// tempo, meta or channel events.
std::vector<MidiFileEvent> notesIn(const MidiFile::Track& track) {
    std::vector<MidiFileEvent> out;
    for (const auto& e : track.events)
        if (e.kind == MidiFileEvent::Kind::Note) out.push_back(e);
    return out;
}

TEST(MidiFileReader, RunningStatusAndZeroVelocityNoteOffsMakeNotesWithDurations) {
    // Note-on C4, then (running status) its note-off as velocity 0 after 96 ticks, then E4
    // ended by a real note-off with release velocity 64.
    auto body = bytesOf({0x00, 0x90, 60, 100, 0x60, 60, 0, 0x00, 64, 90, 0x81, 0x40, 0x80, 64, 64,
                         0x00, 0xFF, 0x2F, 0x00});
    // A format 0 file at 96 ticks per quarter holding this one track body.
    const MidiFile file = parsed(rawFile(0, 96, {body}));
    EXPECT_EQ(file.format(), 0);
    EXPECT_EQ(file.resolution(), 96);
    const auto notes = notesIn(file.tracks().at(0));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].tick, 0);
    EXPECT_EQ(notes[0].data1, 60);
    EXPECT_EQ(notes[0].data2, 100);
    // The first delta after the note-on is 0x60 = 96, and the velocity 0 note-on that ends it
    // leaves no release velocity.
    EXPECT_EQ(notes[0].duration, 96);
    EXPECT_EQ(notes[0].releaseVelocity, 0);
    EXPECT_EQ(notes[1].tick, 96);
    // The delta 0x81 0x40 is a two-byte variable-length quantity, (0x01 << 7) | 0x40 = 192. E4
    // therefore starts at 96, ends at 288 and lasts 192.
    EXPECT_EQ(notes[1].duration, 192);
    EXPECT_EQ(notes[1].releaseVelocity, 64);
}

TEST(MidiFileReader, OverlappingNotesOfOneKeyPairFirstInFirstOut) {
    // Two note-ons of the same key and channel before either note-off; a note-off with no
    // note held is ignored; a note still held at the end lasts until the end of the track.
    auto body = bytesOf({0x00, 0x91, 62,   80,      // t=0   on  (channel 1)
                         0x0A, 62,   70,            // t=10  on again
                         0x0A, 0x81, 62,   0,       // t=20  off -> the first note
                         0x1E, 62,   0,             // t=50  off -> the second note
                         0x00, 62,   0,             // t=50  off with nothing held
                         0x00, 0x91, 62,   60,      // t=50  on, never released
                         0x64, 0xFF, 0x2F, 0x00});  // end of track at t=150
    // Deltas 0x0A, 0x0A, 0x1E, 0x00, 0x00 and 0x64 place the events at ticks 0, 10, 20, 50, 50, 50
    // and 150.
    const MidiFile file = parsed(rawFile(0, 480, {body}));
    const auto notes = notesIn(file.tracks().at(0));
    ASSERT_EQ(notes.size(), 3u);
    // The off at 20 closes the note begun first, at 0 with velocity 80, so 20 - 0 = 20. The off at
    // 50 closes the one begun at 10, so 50 - 10 = 40.
    EXPECT_EQ(notes[0].duration, 20);
    EXPECT_EQ(notes[0].data2, 80);
    EXPECT_EQ(notes[1].duration, 40);
    EXPECT_EQ(notes[1].data2, 70);
    EXPECT_EQ(notes[2].tick, 50);
    // The note struck at 50 is never released, so it runs to the end of track at 150, which gives
    // 150 - 50 = 100.
    EXPECT_EQ(notes[2].duration, 100);
    EXPECT_EQ(notes[0].channel(), 1);
    EXPECT_EQ(file.tracks()[0].endTick, 150);
}

TEST(MidiFileReader, DeliversTempoMetaAndChannelMessagesAndSkipsSysexAndForeignChunks) {
    // The tempo bytes 0x07A120 are 500000 microseconds per quarter, which is 120 beats per minute.
    std::vector<std::uint8_t> body = bytesOf({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    append(body, {0x00, 0xF0, 0x03, 0x43, 0x12, 0xF7});               // SysEx: skipped
    append(body, {0x00, 0xFF, 0x01, 0x05, 'H', 'e', 'l', 'l', 'o'});  // text
    append(body, {0x00, 0xC2, 33});                                   // program change
    append(body, {0x00, 0xE2, 0x00, 0x40});                           // pitch bend centre
    append(body, {0x00, 0xB2, 7, 100});                               // controller
    append(body, {0x00, 0xFF, 0x2F, 0x00});
    auto file = rawFile(1, 96, {body});
    // A foreign chunk between the header and the track, and one after it.
    std::vector<std::uint8_t> withChunks(file.begin(), file.begin() + 14);
    append(withChunks, {'X', 'F', 'I', 'H', 0, 0, 0, 3, 1, 2, 3});
    withChunks.insert(withChunks.end(), file.begin() + 14, file.end());
    // "MTrx" is not "MTrk", so this trailing one-byte chunk is passed over rather than read as a
    // second track.
    append(withChunks, {'M', 'T', 'r', 'x', 0, 0, 0, 1, 0xFF});

    const MidiFile midi = parsed(withChunks);
    ASSERT_EQ(midi.tracks().size(), 1u);
    const auto& events = midi.tracks()[0].events;
    // Five events remain because neither the SysEx nor the end of track is delivered as an event.
    ASSERT_EQ(events.size(), 5u);
    EXPECT_EQ(events[0].kind, MidiFileEvent::Kind::Tempo);
    EXPECT_DOUBLE_EQ(events[0].beatsPerMinute(), 120.0);
    EXPECT_EQ(events[1].kind, MidiFileEvent::Kind::Meta);
    EXPECT_EQ(events[1].status, 0x01);
    const auto text = midi.metaBytes(events[1]);
    EXPECT_EQ(std::string(text.begin(), text.end()), "Hello");
    for (std::size_t i : {2u, 3u, 4u}) EXPECT_EQ(events[i].kind, MidiFileEvent::Kind::Channel);
    EXPECT_EQ(events[2].status, 0xC2);
    EXPECT_EQ(events[2].data1, 33);
    EXPECT_EQ(events[3].status, 0xE2);
    // In a pitch bend data1 is the low seven bits and data2 the high seven. A value of 0x00, 0x40
    // is 8192, the centre.
    EXPECT_EQ(events[3].data2, 0x40);
    EXPECT_EQ(events[4].data2, 100);
}

TEST(MidiFileReader, SmpteTicksBecomeQuarterNotesAt120BeatsPerMinute) {
    // 25 frames of 40 ticks: 1000 ticks a second. A note at 0.5 s lasting 1 s; the tempo event
    // does not change SMPTE time and is dropped.
    auto body = bytesOf({0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40,  // 60 bpm, ignored
                         0x83, 0x74, 0x90, 60,   100,               // t=500
                         0x87, 0x68, 60,   0,                       // t=1500
                         0x00, 0xFF, 0x2F, 0x00});
    // A negative high byte of the division selects SMPTE time. 256 - 25 gives the two's complement
    // of -25 frames per second, and the low byte gives 40 ticks a frame, so 25 * 40 = 1000 ticks a
    // second. Deltas 0x83 0x74 = 500 and 0x87 0x68 = 1000 put the note at 0.5 s and end it at 1.5
    // s.
    const int division = ((256 - 25) << 8) | 40;
    const MidiFile file = parsed(rawFile(0, division, {body}));
    EXPECT_TRUE(file.isSmpte());
    EXPECT_EQ(file.resolution(), MidiFile::kSmpteResolution);
    const auto& events = file.tracks()[0].events;
    ASSERT_EQ(events.size(), 1u);
    // A quarter note at 120 beats per minute lasts half a second, so these expectations imply 480
    // ticks per quarter in the converted time.
    EXPECT_EQ(events[0].tick, 480);      // half a second = one quarter at 120 bpm
    EXPECT_EQ(events[0].duration, 960);  // one second
    EXPECT_DOUBLE_EQ(file.infoDictionary().at("tempo").toReal().value(), 120.0);
}

TEST(MidiFileReader, InformationDictionaryNamesTempoMeterKeyAndTitle) {
    // The first track carries the meta events and the second a note. The key signature at tick 960
    // does not replace the first one in the dictionary.
    MidiFileWriter w(1, 96);
    w.addTrack()
        .trackName(0, "Blue Ridge")
        .tempo(0, 90)
        .timeSignature(0, 6, 8)
        .keySignature(0, -3, true)
        .keySignature(960, 2, false);
    w.addTrack().note(0, 96, 0, 60, 90);
    const MidiFile file = parsed(w.bytes());
    const auto info = file.infoDictionary();
    EXPECT_NEAR(info.at("tempo").toReal().value(), 90.0, 1e-4);  // whole microseconds
    EXPECT_EQ(*info.at("time signature").string(), "6/8");
    // A key signature of -3 sharps (three flats) with the minor flag set names C minor.
    EXPECT_EQ(*info.at("key signature").string(), "C minor");
    EXPECT_EQ(*info.at("title").string(), "Blue Ridge");
}

TEST(MidiFileReader, WriterOutputReadsBackWithAndWithoutRunningStatus) {
    MidiFileWriter w(1, 480);
    auto& t = w.addTrack();
    t.programChange(0, 3, 40).note(0, 480, 3, 67, 99).note(480, 240, 3, 69, 98);
    t.note(480, 960, 3, 52, 70).controlChange(700, 3, 64, 127).pitchBend(800, 3, -8192);
    t.sysex(900, bytesOf({0x7E, 0x7F, 0x09, 0x01, 0xF7}));
    // Each file is written once with running status and velocity-0 note-offs and once without
    // either, and both encodings must read back to the same notes.
    for (const bool running : {true, false}) {
        MidiFileWriter::Options options;
        options.runningStatus = running;
        options.noteOffAsZeroVelocity = running;
        const MidiFile file = parsed(w.bytes(options));
        const auto notes = notesIn(file.tracks()[0]);
        ASSERT_EQ(notes.size(), 3u) << running;
        EXPECT_EQ(notes[0].data1, 67);
        EXPECT_EQ(notes[0].duration, 480);
        EXPECT_EQ(notes[1].data1, 69);
        EXPECT_EQ(notes[1].tick, 480);
        EXPECT_EQ(notes[2].duration, 960);
        // The SysEx is not counted among the six events.
        EXPECT_EQ(file.eventCount(), 6u);  // program, three notes, controller, bend
    }
}

// One refusal case. reason is a piece of text that the parser's error must contain.
struct Malformed {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* reason;
};

std::vector<Malformed> malformedFiles() {
    const auto end = bytesOf({0x00, 0xFF, 0x2F, 0x00});
    // Appends an end of track, so only the bytes under test are wrong.
    auto withTrack = [&](std::vector<std::uint8_t> body) {
        body.insert(body.end(), end.begin(), end.end());
        return rawFile(0, 96, {body});
    };
    auto truncatedChunk = rawFile(0, 96, {bytesOf({0x00, 0x90, 60, 100, 0x60, 60, 0})});
    // Dropping three bytes leaves the track chunk declaring more bytes than remain in the file.
    truncatedChunk.resize(truncatedChunk.size() - 3);
    auto truncatedHeader = rawFile(0, 96, {});
    // The header is cut to 11 of its 14 bytes.
    truncatedHeader.resize(11);
    // This header chunk declares a length of 4, short of the six bytes of format, track count and
    // division.
    auto shortHeader = bytesOf({'M', 'T', 'h', 'd', 0, 0, 0, 4, 0, 0, 0, 1});
    auto missingTrack = rawFile(1, 96, {end});
    // Bytes 10 and 11 hold the track count, so byte 11 is its low byte.
    missingTrack[11] = 2;  // announces two tracks, holds one
    // In the five-byte delta, four bytes with the continuation bit set precede the last. The huge
    // SysEx length 0x8F 0xFF 0xFF 0x7F decodes to 33554431, far beyond the track. The two cases
    // without an end of track end inside a message or a delta.
    return {
        {"empty", {}, "empty"},
        {"not MIDI", bytesOf({'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}), "MThd"},
        {"header cut short", truncatedHeader, "truncated"},
        {"header too small", shortHeader, "at least 6"},
        {"format 3", rawFile(3, 96, {end}), "format 3"},
        {"zero division", rawFile(0, 0, {end}), "0 ticks per quarter"},
        {"bad SMPTE rate", rawFile(0, ((256 - 23) << 8) | 10, {end}), "frames per second"},
        {"missing track", missingTrack, "announces 2 tracks"},
        {"chunk longer than file", truncatedChunk, "claims"},
        {"five-byte delta", withTrack(bytesOf({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1})),
         "longer than four bytes"},
        {"data without status", withTrack(bytesOf({0x00, 60, 100})), "has no status"},
        {"system message", withTrack(bytesOf({0x00, 0xF4})), "system message"},
        {"meta longer than track", withTrack(bytesOf({0x00, 0xFF, 0x01, 0x40, 'a'})), "claims"},
        {"channel message cut", rawFile(0, 96, {bytesOf({0x00, 0x90, 60})}),
         "inside a channel message"},
        {"data byte above 127", withTrack(bytesOf({0x00, 0x90, 60, 0x80})), "above 127"},
        {"track ends in a delta", rawFile(0, 96, {bytesOf({0x00, 0x90, 60, 1, 0x81})}),
         "inside a delta time"},
        {"huge SysEx length", withTrack(bytesOf({0x00, 0xF0, 0x8F, 0xFF, 0xFF, 0x7F})), "claims"},
    };
}

TEST(MidiFileReader, RefusesMalformedFilesWithThePreciseReason) {
    for (const auto& c : malformedFiles()) {
        const auto result = MidiFile::parse(std::span<const std::uint8_t>(c.bytes));
        EXPECT_FALSE(result.file) << c.name;
        // Matching on a substring pins which check refused each file, not merely that one did.
        EXPECT_NE(result.error.find(c.reason), std::string::npos)
            << c.name << ": \"" << result.error << "\"";
    }
}

TEST(MidiFileReader, ReadsFilesAndRefusesWhatIsNoFile) {
    testing::TempDir dir;
    MidiFileWriter w(0, 96);
    w.addTrack().note(0, 96, 0, 60, 100);
    // write reports no error on success, hence ASSERT_FALSE.
    ASSERT_FALSE(w.write(dir / "song.mid"));
    const auto ok = MidiFile::read(dir / "song.mid");
    ASSERT_TRUE(ok.file) << ok.error;
    EXPECT_EQ(ok.file->eventCount(), 1u);

    EXPECT_NE(MidiFile::read(dir / "missing.mid").error.find("no such file"), std::string::npos);
    // A folder exists but is refused as not being a regular file, while a missing path is refused
    // with "no such file".
    EXPECT_NE(MidiFile::read(dir.path()).error.find("not a regular file"), std::string::npos);
}

TEST(MidiFileText, KeepsUtf8AndReadsOtherBytesAsLatin1) {
    const auto utf8 = bytesOf({'B', 0xE2, 0x99, 0xAD});  // B♭
    EXPECT_EQ(textFromBytes(utf8), "B♭");
    const auto latin1 = bytesOf({'C', 'a', 'f', 0xE9});
    // The byte 0xE9 is not valid UTF-8, so it is read as Latin-1 é and re-encoded as C3 A9.
    EXPECT_EQ(textFromBytes(latin1), "Caf\xC3\xA9");
    const auto cut = bytesOf({'x', 0xE2, 0x99});  // a character cut short
    // One bad sequence turns the whole string to Latin-1: 0xE2 becomes C3 A2 and 0x99 becomes C2
    // 99, while 'x' stays as it is.
    EXPECT_EQ(textFromBytes(cut), "x\xC3\xA2\xC2\x99");
}

}  // namespace
}  // namespace doveded
