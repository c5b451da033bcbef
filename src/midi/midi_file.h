#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"

namespace doveded {

// One event of a track as the reader delivers it. Times are absolute ticks of the file's
// resolution (files timed in SMPTE frames are converted to MidiFile::kSmpteResolution).
struct MidiFileEvent {
    enum class Kind : std::uint8_t {
        Note,     // a note-on paired with its note-off
        Tempo,    // a set-tempo meta event
        Meta,     // any other meta event except end of track
        Channel,  // every channel message that is not a note-on or note-off
    };

    std::int64_t tick = 0;
    std::int64_t duration = 0;  // Note: ticks from note-on to note-off
    // Meta: where its data bytes start in the file. Tempo: microseconds per quarter note.
    std::uint32_t value = 0;
    std::uint32_t length = 0;  // Meta: number of data bytes
    Kind kind = Kind::Meta;
    // Note, Channel: the status byte (Note: 0x90 | channel). Meta: the meta type.
    std::uint8_t status = 0;
    std::uint8_t data1 = 0;  // Note: note number
    std::uint8_t data2 = 0;  // Note: note-on velocity
    std::uint8_t releaseVelocity = 0;

    std::uint8_t channel() const { return status & 0x0F; }
    double beatsPerMinute() const { return value > 0 ? 60'000'000.0 / value : 0.0; }
};

class MidiFile;
struct MidiFileResult;

// A Standard MIDI File (formats 0, 1 and 2) read into its tracks.
//
// What the reader does with the format's details: running status; a note-on with velocity 0
// is a note-off; notes are paired with their note-offs into durations, overlapping notes of one
// key and channel first in, first out, and a note still held when its track ends lasts until
// that end; SysEx is skipped; chunks other than MTrk are skipped; files timed in SMPTE frames
// get their ticks converted to kSmpteResolution ticks per quarter note at 120 beats per minute,
// and their tempo events (which do not change SMPTE time) are dropped.
//
// The file is outside input: every length is checked against the bytes that are really there
// before it is used, nothing is allocated from a length the file claims, and anything that
// does not follow the format is refused with the reason and the byte offset.
class MidiFile {
  public:
    static constexpr std::int64_t kSmpteResolution = 480;
    // Larger files are refused before reading: no song comes close.
    static constexpr std::uintmax_t kMaximumFileSize = 64u * 1024u * 1024u;

    struct Track {
        std::vector<MidiFileEvent> events;  // in time order
        std::int64_t endTick = 0;           // time of its end-of-track (or last event)
    };

    static MidiFileResult read(const std::filesystem::path& path);
    static MidiFileResult parse(std::vector<std::uint8_t> bytes);
    static MidiFileResult parse(std::span<const std::uint8_t> bytes);

    int format() const { return format_; }
    // Ticks per quarter note.
    std::int64_t resolution() const { return resolution_; }
    bool isSmpte() const { return smpte_; }
    const std::vector<Track>& tracks() const { return tracks_; }
    std::size_t eventCount() const;
    std::size_t byteSize() const { return bytes_.size(); }

    // The data bytes of a meta event.
    std::span<const std::uint8_t> metaBytes(const MidiFileEvent& event) const;

    // What the platform's music sequences offer as their information dictionary: "tempo" (the
    // first tempo, 120 when none), "time signature" ("N/D", 4/4 when none), "key signature"
    // (from the first key signature: "E♭" or "C minor"), "title" (the first track's name),
    // "copyright" and "lyrics" when the file has them.
    Value::Dict infoDictionary() const;

  private:
    MidiFile() = default;
    friend class MidiFileParser;

    std::vector<std::uint8_t> bytes_;
    int format_ = 0;
    std::int64_t resolution_ = 96;
    bool smpte_ = false;
    std::vector<Track> tracks_;
};

struct MidiFileResult {
    std::optional<MidiFile> file;
    // Why the file was refused, precise enough to find the fault in it.
    std::string error;
};

// Text from a file's bytes: kept as it is when it is valid UTF-8, otherwise one character per
// byte (Latin-1), so that whatever a file holds becomes valid text.
std::string textFromBytes(std::span<const std::uint8_t> bytes);

}  // namespace doveded
