#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/value.h"
#include "store/record_store.h"

namespace doveded {

// A song as the Song Writer edits it: entries in one key, each a chord text ("Am", "G7"),
// a single note (string × 1000 + note number; a piano key on string 0) or a rest (−99 and, after
// a transposition, any other negative number), with its time in seconds from the start of the
// recording, paused time left out. The two lists always have the same length.
struct SongUnmanaged {
    static constexpr int kRest = -99;
    std::string songName;
    std::string instrument;
    std::string key;
    std::string chordType;  // "Major" or "Minor"
    int mode = 0;
    Value::List notes;
    std::vector<double> intervals;

    std::size_t count() const { return notes.size(); }
    void append(Value entry, double time) {
        notes.push_back(std::move(entry));
        intervals.push_back(time);
    }
    // Same number of entries, key, instrument and times.
    bool isEqual(const SongUnmanaged& other) const;
};

// What one entry is.
struct SongEntry {
    enum class Kind { Chord, Note, Rest, Invalid };
    Kind kind = Kind::Invalid;
    std::string chord;  // Chord
    int string = 0;     // Note
    int note = 0;       // Note
};
SongEntry songEntry(const Value& v);

// Why a stored song cannot be opened, or nothing when it can: lists of different lengths, an
// entry that is neither text nor a whole number, a time that is not a number, a record the
// store could not decode.
std::optional<std::string> songProblem(const StoredSong& song);

// The shift of a key change: the pitch-class difference taken mod 12 with the difference's
// sign (−11 … 11).
int keyShift(int fromPitchClass, int toPitchClass);

// The root of a chord text: its first character, or the first two when the second is ♯ or ♭.
std::string chordRoot(std::string_view chord);

// Moves every entry by the shift: numbers (notes and rests) by adding it, chord texts by
// respelling their root with spell(pitch class) in the new key.
void transposeSongEntries(SongUnmanaged& song, int shift,
                          const std::function<std::optional<int>(std::string_view)>& pitchClass,
                          const std::function<std::string(int)>& spell);

// Puts every single note on the string of the instrument that plays it at the lowest fret
// from 0 to 11 (the lower string on a tie), moving it by octaves when no string reaches it.
// openNotes: each string's open note; banjo: string 0 is the short fifth string, whose frets
// start at 5. Rests stay; an instrument without strings leaves the notes as they are.
void fitSongNotesToInstrument(SongUnmanaged& song, const std::vector<int>& openNotes, bool banjo);

// The name of a new song: "key chordType - date - N notes - instrument", the date the first
// 20 characters of "YYYY-MM-DD hh:mm:ss +zzzz".
std::string newSongName(const std::string& key, const std::string& chordType,
                        const std::string& dateDescription, std::size_t entries,
                        const std::string& instrument);
// The standard description of a moment, in UTC: "2026-12-14 19:21:02 +0000".
std::string dateDescription(std::int64_t secondsSinceEpoch);

// The name itself when no taken name equals it, else with " 2" appended, again and again.
std::string uniqueSongName(std::string name, const std::vector<std::string>& taken);

// A chord as the chord buttons name it: " Minor" becomes "m", a closing " Major" goes
// (" Major 7" stays, so that it does not read as the dominant seventh).
std::string shortChordName(std::string full);

StoredSong toStored(const SongUnmanaged& song);
SongUnmanaged fromStored(const StoredSong& song);

}  // namespace doveded
